/*
 * Raises an engine error that carries free message text beside the code, database, table and field
 * names.
 */
#include "dbengine/core/cursor/cursor_message_error.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {

// The cursor's own RaiseError passes no message text and returns on code 0; this one has no such
// return, so callers must pass a real error code.
void RaiseCursorMessage(const TDataCursor& cursor, TErrorCode code, const std::string& message,
                        const std::string& field_name) {
  std::string database;
  if (cursor.Directory() != nullptr) database = cursor.Directory()->GetPath();
  cursor.GetSession().DataEngine().RaiseError(code, {.DatabaseName = database,
                                                     .TableName = cursor.GetTableName(),
                                                     .FieldName = field_name,
                                                     .Message = message});
}

}  // namespace dbe
