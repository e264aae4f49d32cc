/*
 * Connects a cursor's four report callbacks to a dataset's events while one operation runs. The
 * constructor registers a callback for each assigned event and passes itself as user data; the
 * callback finds the scope again, adjusts the numbers and calls the event with the dataset. The
 * events are held by pointer, so they must outlive the scope.
 */
#include "dbengine/components/cursor_events.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"

namespace dbc {

TCursorEventScope::TCursorEventScope(dbe::TDataCursor& cursor, TLEDRADataSet& data_set,
                                     const TEvents& events)
    : cursor_(cursor), data_set_(data_set), events_(events) {
  if (HasStepProgress()) {
    cursor_.SetStepProgressCallback(this, [](void* user_data, const std::string& text,
                                             std::int32_t percent) {
      // The percent is clamped before the cast, since -1 would otherwise turn into 65535.
      auto& self = *static_cast<TCursorEventScope*>(user_data);
      (*self.events_.StepProgress)(self.data_set_, text,
                                   static_cast<std::uint16_t>(std::clamp(percent, 0, 100)));
    });
  }
  if (HasLog()) {
    cursor_.SetLogCallback(this, [](void* user_data, const std::string& line) {
      auto& self = *static_cast<TCursorEventScope*>(user_data);
      (*self.events_.Log)(self.data_set_, line);
    });
  }
  if (HasProgress()) {
    cursor_.SetProgressCallback(this, [](void* user_data, std::int32_t percent) {
      auto& self = *static_cast<TCursorEventScope*>(user_data);
      (*self.events_.Progress)(self.data_set_,
                               static_cast<std::uint16_t>(std::clamp(percent, 0, 100)));
    });
  }
  if (HasDataLost()) {
    cursor_.SetDataLostCallback(this, [](void* user_data, std::int32_t cause,
                                         const std::string& context, bool& keep_going,
                                         bool& stop_asking) {
      auto& self = *static_cast<TCursorEventScope*>(user_data);
      // A cause outside the known range is reported as dlUnknown. Both flags are passed on by
      // reference, so the handler's answers get back to the cursor.
      const auto known = static_cast<TDataLossCause>(
          cause >= dlUnknown && cause <= dlFieldConversion ? cause : dlUnknown);
      (*self.events_.DataLost)(self.data_set_, known, context, keep_going, stop_asking);
    });
  }
}

TCursorEventScope::~TCursorEventScope() {
  // Clears the callbacks without restoring earlier ones, so two scopes on one cursor must not
  // overlap.
  cursor_.SetStepProgressCallback(nullptr, nullptr);
  cursor_.SetLogCallback(nullptr, nullptr);
  cursor_.SetProgressCallback(nullptr, nullptr);
  cursor_.SetDataLostCallback(nullptr, nullptr);
}

}  // namespace dbc
