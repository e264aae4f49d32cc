// Clip tables for the clip list's tests: a clip table of the engine's layout made in an open
// database component, and clip rows appended through a table component.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "table_fixtures.h"

namespace testing_support {

struct ClipRow {
  std::int32_t parent = 2;
  std::string title;
  std::string text;
  std::string application;
};

// "ClipTable" with every clip field and the primary index on Index.
inline void CreateClipTable(dbc::TLEDRADatabase& database) {
  dbe::TTableDefinition definition;
  definition.LastAutoInc = 0;
  definition.Fields = dbe::table_fixtures::ClipTableFields();
  definition.PrimaryIndex.FieldCount = 1;
  definition.PrimaryIndex.FieldNumbers[0] = 1;
  definition.PrimaryIndex.Unique = true;
  dbe::TDataCursor creator(*database.Handle());
  creator.SetTableName("ClipTable");
  creator.Exclusive = true;
  creator.CreateTable(definition, false, false);
}

inline void AppendClip(dbc::TLEDRATable& table, const ClipRow& row) {
  table.Append();
  table.FieldByName("ParentId").SetAsInteger(row.parent);
  table.FieldByName("Title").SetAsString(row.title);
  table.FieldByName("ClipText").SetAsString(row.text);
  table.FieldByName("Application").SetAsString(row.application);
  for (const char* date : {"CreationDateTime", "ModificationDateTime", "ViewDateTime",
                           "MarkDateTime", "DueDateTime"}) {
    table.FieldByName(date).SetAsDateTime(46368.5);
  }
  table.Post();
}

}  // namespace testing_support
