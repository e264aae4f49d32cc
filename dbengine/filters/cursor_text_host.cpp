/*
 * Passes a filter's text search and occurrence count on to the cursor with the field's name and
 * the node's text; a null column gives false or 0 without asking the cursor.
 */
#include "dbengine/filters/cursor_text_host.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/sql/node_values.h"

namespace dbe {

std::string TCursorTextHost::FieldName(const TExpToken& column) const {
  // A column without a positive field number has no descriptor to look up.
  if (column.FieldNo <= 0) return column.ColumnName;
  return cursor_.GetTableFieldDesc(static_cast<std::uint16_t>(column.FieldNo)).Name;
}

bool TCursorTextHost::TextSearch(const TExpToken& column, std::string_view search_text) {
  if (column.IsNull != 0) return false;
  return cursor_.TextSearch(FieldName(column), NodeText(column), search_text);
}

std::int32_t TCursorTextHost::TextOccurs(const TExpToken& column, std::string_view search_text) {
  if (column.IsNull != 0) return 0;
  return cursor_.TextOccurs(FieldName(column), NodeText(column), search_text);
}

}  // namespace dbe
