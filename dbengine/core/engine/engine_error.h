// The exception every engine error becomes: the code, the engine's error context at the moment
// of raising, and the message "LEDRA Engine Error # <code> <text>".
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "platform/classlib/database_error.h"

namespace dbe {

class ELEDRAEngineError : public classlib::EDatabaseError {
 public:
  // Reads the process engine's message for the code and its error context. Without an engine
  // the context is empty.
  // Requires: the caller holds the engine's error-context lock (TDataEngine::RaiseError does).
  explicit ELEDRAEngineError(TErrorCode code);

  TErrorCode ErrorCode() const { return error_code_; }
  std::int32_t ErrorOSCode() const { return error_os_code_; }
  std::int32_t ErrorAuxCode() const { return error_aux_code_; }
  const std::string& ErrorRemoteName() const { return error_remote_name_; }
  const std::string& ErrorUserName() const { return error_user_name_; }
  const std::string& ErrorDatabaseName() const { return error_database_name_; }
  const std::string& ErrorTableName() const { return error_table_name_; }
  const std::string& ErrorFieldName() const { return error_field_name_; }
  const std::string& ErrorIndexName() const { return error_index_name_; }
  const std::string& ErrorMessage() const { return error_message_; }
  const std::string& ErrorProcedureName() const { return error_procedure_name_; }
  const std::string& ErrorEventName() const { return error_event_name_; }
  std::int32_t ErrorLine() const { return error_line_; }
  std::int32_t ErrorColumn() const { return error_column_; }

 private:
  TErrorCode error_code_;
  std::int32_t error_os_code_ = 0;
  std::int32_t error_aux_code_ = 0;  // the pending socket error
  std::string error_remote_name_;
  std::string error_user_name_;
  std::string error_database_name_;
  std::string error_table_name_;
  std::string error_field_name_;
  std::string error_index_name_;
  std::string error_message_;
  std::string error_procedure_name_;
  std::string error_event_name_;
  std::int32_t error_line_ = 0;
  std::int32_t error_column_ = 0;
};

// Raises ELEDRAEngineError for the code. Only TDataEngine::RaiseError calls it, after storing
// the error context.
[[noreturn]] void RaiseEngineError(TErrorCode code);

}  // namespace dbe
