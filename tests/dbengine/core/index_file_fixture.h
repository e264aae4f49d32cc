// An index file on disk in a temporary folder, with the field definitions of a small table:
// 1 Title VARCHAR(20), 2 Count INTEGER, 3 Notes MEMO, 4 Picture GRAPHIC, 6 Long VARCHAR(340)
// (5 is a DECIMAL).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/index_file.h"
#include "error_code_of.h"
#include "index_descriptor_builder.h"
#include "support/temp_dir.h"

namespace dbe {

class IndexFileOnDisk : public ::testing::Test {
 protected:
  IndexFileOnDisk() {
    file_.FileName = dir_ / "Clips.idx";
    file_.PageSize = 1024;
    const std::pair<TFieldDataType, TFieldSubType> types[] = {
        {kDataTypeString, kSubTypeNone}, {kDataTypeInteger, kSubTypeNone},
        {kDataTypeBlob, kSubTypeMemo},   {kDataTypeBlob, kSubTypeGraphic},
        {kDataTypeBcd, kSubTypeNone},    {kDataTypeString, kSubTypeNone}};
    for (const auto& [type, sub_type] : types) {
      TFieldDescriptor& field = fields_.emplace_back();
      field.FieldNumber = static_cast<std::uint16_t>(fields_.size());
      field.DataType = type;
      field.SubType = sub_type;
    }
    fields_[0].Size = 20;
    fields_[5].Size = 340;
  }
  ~IndexFileOnDisk() override {
    if (file_.Opened) file_.Close();
  }

  // The creation sequence of a new table's index file; the text index covers Title and Notes.
  void Create(const TIndexDescriptor& primary, const std::vector<TIndexDescriptor>& secondary) {
    file_.CreateFile();
    file_.SetPrimaryIndex(primary);
    for (const TIndexDescriptor& index : secondary) file_.AddSecondaryIndex(index);
    TIndexDescriptor text = Index(kTextIndexName, {1, 3}, kTextIndexKeySize, false);
    text.Compression = kFullCompression;
    text.NoKeyStatistics = true;
    file_.SetIndexDescriptor(kTextIndexEntry, text);
    WriteAll();
  }

  void WriteAll() {
    file_.FlushBuffers();
    file_.WriteHeader(true);
    file_.WriteIndexDescriptors(true);
  }

  void Reopen() {
    file_.ClearBuffers();
    file_.Close();
    file_.Open();
  }

  testing_support::TempDir dir_;
  std::vector<TFieldDescriptor> fields_;
  TEngineInstance instance_;
  TDataEngine& engine_ = instance_.DataEngine();
  TDataSession& session_ = *engine_.CreateSession();
  // The directory is a prefix of its files' names: it ends with the separator.
  TDataDirectory directory_{session_, dir_.str() + "/", "Clips"};
  TDataTable table_{directory_, "Clips"};
  TIndexFile file_{engine_, table_};
};

}  // namespace dbe
