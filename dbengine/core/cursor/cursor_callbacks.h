// The four reports a cursor's long operations make, each a function with the caller's user
// data: step progress (text, percent), log lines, progress (percent) and the question whether
// to go on where data would be lost (cause, context; the callback may clear keep_going and set
// stop_asking).
#pragma once

#include <cstdint>
#include <string>

namespace dbe {

using TStepProgressCallback = void (*)(void* user_data, const std::string& text,
                                       std::int32_t percent);
using TLogCallback = void (*)(void* user_data, const std::string& line);
using TProgressCallback = void (*)(void* user_data, std::int32_t percent);
using TDataLostCallback = void (*)(void* user_data, std::int32_t cause, const std::string& context,
                                   bool& keep_going, bool& stop_asking);

// The data-lost cause of a duplicate key; its context is the index's name.
inline constexpr std::int32_t kDataLostDuplicateKey = 1;

template <typename Callback>
struct TCursorCallback {
  Callback Function = nullptr;
  void* UserData = nullptr;
  explicit operator bool() const { return Function != nullptr; }
};

struct TCursorCallbacks {
  TCursorCallback<TStepProgressCallback> StepProgress;
  TCursorCallback<TLogCallback> Log;
  TCursorCallback<TProgressCallback> Progress;
  TCursorCallback<TDataLostCallback> DataLost;
};

}  // namespace dbe
