// Where an engine error happened: the names and text position a raiser knows, and the context the
// engine keeps for the error being raised. Every name not given stays empty.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/base/error_codes.h"

namespace dbe {

// Every member has an initializer so that designated initializers may skip any of them.
// Callers fill only the names their code's message uses, e.g.
//   engine.RaiseError(LEDRA_KEYVIOL, {.TableName = shown_name, .IndexName = index_name});
// The table name is the one shown to users; the database name is the database name or folder.
struct TErrorNames {
  std::string RemoteHost{};
  std::string UserName{};
  std::string DatabaseName{};
  std::string TableName{};
  std::string FieldName{};
  std::string IndexName{};
  std::string Message{};  // parser, import, SQL, trigger or server text
  std::string ProcedureName{};
  std::string EventName{};
  std::int32_t Line = 0;  // of an expression or SQL text
  std::int32_t Column = 0;
};

struct TErrorContext {
  TErrorCode ErrorCode = 0;
  // Engine code of the operating-system failure pending when the error was raised; 0 for none.
  std::int32_t ErrorOSCode = 0;
  // Socket error pending when the error was raised; 0 for none.
  std::int32_t ErrorSocketCode = 0;
  TErrorNames Names;
};

}  // namespace dbe
