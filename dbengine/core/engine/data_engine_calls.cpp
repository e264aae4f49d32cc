// Custom SQL functions and triggers of TDataEngine: calls out to the engine component's hooks.
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {
namespace {

// Marks the session as in a local call for the scope and puts the mark back as it was.
class LocalCallScope {
 public:
  // The earlier mark is read before the body sets the new one, so scopes can nest: an inner scope
  // finds true and leaves the mark alone, and the outermost one clears it.
  explicit LocalCallScope(TDataSession& session)
      : session_(session), was_local_(session.LocalCall()) {
    session_.SetLocalCall(true);
  }
  ~LocalCallScope() {
    if (!was_local_) session_.SetLocalCall(false);
  }
  LocalCallScope(const LocalCallScope&) = delete;
  LocalCallScope& operator=(const LocalCallScope&) = delete;

 private:
  // Held by reference, so the session has to outlive the scope.
  TDataSession& session_;
  bool was_local_;
};

}  // namespace

void TDataEngine::LoadFunctionList() {
  // Without a hook the list stays as it is.
  if (!function_list_hook_.Installed()) return;
  // The hook writes straight into function_list_, which is not emptied first: entries of an
  // earlier load are still there unless ClearFunctionList ran before.
  function_list_hook_.Function(function_list_hook_.UserData, function_list_, kMaxFunctionNames);
  // The list holds a 16-bit count of at most this many functions, whatever the hook appended.
  if (function_list_.size() > static_cast<std::size_t>(kMaxFunctionNames)) {
    function_list_.resize(kMaxFunctionNames);
  }
}

void TDataEngine::ClearFunctionList() { function_list_.clear(); }

const TCustomFunctionInfo* TDataEngine::FindFunctionName(std::string_view name) const {
  // A linear search in which the first match wins, so of two names that differ only in case the
  // earlier one is found. The returned pointer leads into the list and holds only until the list
  // is loaded or cleared again.
  for (const TCustomFunctionInfo& stored : function_list_) {
    if (CompareIgnoreCase(stored.Name, name) == 0) return &stored;
  }
  return nullptr;
}

TCustomFunctionResult TDataEngine::CallCustomFunction(const std::string& function_name,
                                                      std::int32_t param_count,
                                                      const std::uint8_t* param_buffer,
                                                      std::int32_t param_capacity,
                                                      const TFieldDescriptor* param_descriptors) {
  // The hook fills this by reference; with no hook the caller gets it as default-constructed.
  TCustomFunctionResult result;
  if (custom_function_hook_.Installed()) {
    custom_function_hook_.Function(custom_function_hook_.UserData, function_name, param_count,
                                   result, param_buffer, param_capacity, param_descriptors);
  }
  return result;
}

void TDataEngine::CallTrigger(std::int32_t kind, TDataSession& session, std::uint8_t* new_record,
                              const std::uint8_t* old_record, std::int32_t record_number,
                              TDataCursor* cursor, TDataDirectory* directory) {
  if (!trigger_hook_.Installed()) return;
  // While the mark is set, IsServerSession answers false and the session keeps its password
  // callback aside. The scope's destructor ends this also when the hook throws.
  LocalCallScope local_call(session);
  trigger_hook_.Function(trigger_hook_.UserData, kind, session, new_record, old_record,
                         record_number, cursor, directory);
}

void TDataEngine::CallTriggerError(std::int32_t kind, TDataSession& session, std::int32_t& action,
                                   const std::exception& error, std::uint8_t* record,
                                   std::int32_t record_number, TDataCursor* cursor,
                                   TDataDirectory* directory) {
  // With no hook, action keeps the value the caller gave it.
  if (!trigger_error_hook_.Installed()) return;
  LocalCallScope local_call(session);
  trigger_error_hook_.Function(trigger_error_hook_.UserData, kind, session, action, error, record,
                               record_number, cursor, directory);
}

}  // namespace dbe
