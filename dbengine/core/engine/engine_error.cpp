/*
 * Builds the engine's exception from process-wide state: the message text and the error context
 * come from the engine that exists at the moment of raising. The names and codes are copied into
 * the exception, so later changes of the context do not alter it. Without an engine the message is
 * formatted from the code and an empty context.
 */
#include "dbengine/core/engine/engine_error.h"

#include "dbengine/core/base/error_table.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"

namespace dbe {
namespace {

const TErrorContext& ProcessErrorContext() {
  // Static, because the function returns a reference that must outlive the call.
  static const TErrorContext kNoContext;
  const TEngineInstance* instance = GetEngineInstance();
  return instance == nullptr ? kNoContext : instance->DataEngine().ErrorContext();
}

std::string ProcessErrorMessage(TErrorCode code) {
  const TEngineInstance* instance = GetEngineInstance();
  return instance == nullptr ? FormatErrorMessage(code, TErrorContext{})
                             : instance->DataEngine().GetErrorMessage(code);
}

}  // namespace

ELEDRAEngineError::ELEDRAEngineError(TErrorCode code)
    : classlib::EDatabaseError("LEDRA Engine Error # " + std::to_string(code) + " " +
                               ProcessErrorMessage(code)),
      error_code_(code) {
  // The base class formed the message before the context is read here. The two agree only if
  // nothing changes the context in between, which is why the caller must hold the error-context
  // lock.
  const TErrorContext& context = ProcessErrorContext();
  const TErrorNames& names = context.Names;
  error_remote_name_ = names.RemoteHost;
  error_user_name_ = names.UserName;
  error_database_name_ = names.DatabaseName;
  error_table_name_ = names.TableName;
  error_field_name_ = names.FieldName;
  error_index_name_ = names.IndexName;
  error_message_ = names.Message;
  error_procedure_name_ = names.ProcedureName;
  error_event_name_ = names.EventName;
  error_line_ = names.Line;
  error_column_ = names.Column;
  error_os_code_ = context.ErrorOSCode;
  error_aux_code_ = context.ErrorSocketCode;
}

void RaiseEngineError(TErrorCode code) { throw ELEDRAEngineError(code); }

}  // namespace dbe
