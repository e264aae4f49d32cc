// Waits of the desktop tests: a check is repeated until it holds or a give-up time passes, so
// a slow machine only makes a test slower, never wrong. The test then asserts what it waited
// for, with its own message.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Whether holds() became true within timeout_ms; it is asked at once and then every step_ms.
template <typename Condition>
bool WaitUntil(const Condition& holds, int timeout_ms, int step_ms = 50) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
  }
  return true;
}

}  // namespace testing_support
