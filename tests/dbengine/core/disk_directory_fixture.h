// A fixture for the table state and the directory: a fresh engine with one session and a
// database directory in a temporary folder, and the definitions of two small test tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/format/record_prefix.h"
#include "support/temp_dir.h"
#include "table_fixtures.h"

namespace dbe {

// The one-field table "Name VARCHAR(10)", with a memo field "Notes" when with_blobs.
inline TTableDefinition TestTableDefinition(bool with_blobs = false) {
  TTableDefinition definition;
  definition.Description = "Clips";
  if (with_blobs) {
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 10),
                         table_fixtures::Field("Notes", classlib::ftMemo, 0)};
    table_fixtures::Number(definition.Fields);
  } else {
    definition.Fields = table_fixtures::OneFieldTableFields();
  }
  definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
  return definition;
}

// A new record slot holding the text, as the cursor's insert leaves it in the cache, then the
// table's flush (which inside a transaction only marks the headers).
inline void AddTestRecord(TDataTable& table, const std::string& text) {
  TRecord* record = nullptr;
  ASSERT_TRUE(table.DataFile().TakeFreeRecord(nullptr, record));
  std::memcpy(record->Data() + kRecordPrefixSize + 1, text.data(), text.size());
  record->Modified = true;
  table.DataFile().ReleaseBuffer(record);
  table.DataFile().State().IncRecordCount();
  table.FlushBuffers(false, false, false, false, false);
}

class DiskDirectoryTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& file_name) const { return dir_ / file_name; }
  bool Exists(const std::string& file_name) const {
    return std::filesystem::exists(PathOf(file_name));
  }

  testing_support::TempDir dir_;
  TEngineInstance instance_;
  TDataEngine& engine_ = instance_.DataEngine();
  TDataSession& session_ = *engine_.CreateSession();
  TDataDirectory directory_{session_, dir_.str() + "/", "db"};
};

}  // namespace dbe
