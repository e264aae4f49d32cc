// The clips a virtual group with an order or a row limit shows, read by one statement.
#include "clipstore/clip_store.h"
#include "clipstore/order_columns.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/text_compare.h"

namespace clipstore {

std::string ClipStore::CurrentGroupSelectList() {
  // The engine orders only by columns it selects. Whole rows would copy every clip's memo and
  // BLOB into the result: Index and the order's columns are all that is read back.
  const std::string prefix = " ORDER BY ";
  if (CurrentGroupOrderBy.empty()) return "Index";
  if (!CurrentGroupOrderBy.starts_with(prefix)) return "*";
  const auto columns = OrderColumns(CurrentGroupOrderBy.substr(prefix.size()));
  if (!columns) return "*";
  std::string list = "Index";
  for (const std::string& column : *columns) {
    // A name the table lacks is left to the whole-row statement, which reports it.
    if (TableClips.FindField(column) == nullptr) return "*";
    if (classlib::AnsiUpperCase(column) != "INDEX") list += "," + column;
  }
  return list;
}

std::vector<std::int32_t> ClipStore::SelectCurrentGroupClipIndexes(const std::string& condition) {
  const auto run = [&](const std::string& select_list) {
    LEDRAQueryClips.Close();
    LEDRAQueryClips.SQL().Clear();
    LEDRAQueryClips.SQL().Add("SELECT " + select_list + " FROM " + TableClips.TableName() +
                              (condition.empty() ? "" : " WHERE " + condition) +
                              CurrentGroupOrderBy);
    if (CurrentGroupRowLimit > 0) {
      LEDRAQueryClips.SQL().Add("TOP " + std::to_string(CurrentGroupRowLimit));
    }
    LEDRAQueryClips.ExecSQL();
  };
  const std::string select_list = CurrentGroupSelectList();
  try {
    run(select_list);
  } catch (const classlib::Exception&) {
    // The group's condition is the user's text: the error reported is the one the whole-row
    // statement gives, whose places in the text the message names.
    if (select_list == "*") throw;
    run("*");
  }
  std::vector<std::int32_t> indexes;
  try {
    if (LEDRAQueryClips.Active() && !LEDRAQueryClips.IsEmpty()) {
      LEDRAQueryClips.First();
      while (!LEDRAQueryClips.Eof()) {
        indexes.push_back(LEDRAQueryClips.FieldByName("Index").AsInteger());
        LEDRAQueryClips.Next();
      }
    }
  } catch (...) {
    LEDRAQueryClips.Close();
    throw;
  }
  LEDRAQueryClips.Close();
  return indexes;
}

}  // namespace clipstore
