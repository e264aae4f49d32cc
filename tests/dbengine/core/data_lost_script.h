// A scripted data-lost callback for the tests of operations that ask it: what it answers, call
// by call, and what it was asked.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dbe {

struct TDataLostScript {
  std::vector<bool> keep_going;     // per call; true past the end
  std::int32_t stop_asking_at = 0;  // 1-based call that sets stop_asking; 0 never
  std::vector<std::pair<std::int32_t, std::string>> calls;  // cause, context
};

inline void ScriptedDataLost(void* user_data, std::int32_t cause, const std::string& context,
                             bool& keep_going, bool& stop_asking) {
  auto& script = *static_cast<TDataLostScript*>(user_data);
  script.calls.emplace_back(cause, context);
  const std::size_t call = script.calls.size();
  if (call <= script.keep_going.size()) keep_going = script.keep_going[call - 1];
  if (static_cast<std::int32_t>(call) == script.stop_asking_at) stop_asking = true;
}

}  // namespace dbe
