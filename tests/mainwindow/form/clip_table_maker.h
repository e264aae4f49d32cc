// Clip rows for the clip list's tests, appended through a table component to the clip store's
// clip table.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/components/table_component.h"

namespace testing_support {

struct ClipRow {
  std::int32_t parent = 2;
  std::string title;
  std::string text;
  std::string application;
};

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
