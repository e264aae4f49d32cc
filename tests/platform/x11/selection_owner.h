// Another client that owns CLIPBOARD on its own connection and thread, serving one UTF8_STRING
// text (INCR for a large one) and counting what it was asked. It can die half-way through an
// INCR transfer: its connection closes, so the server drops its window and the selection, as
// when the program is killed.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace testing_support {

class SelectionOwner {
 public:
  // Owns the selection before it returns; die_after_bytes: closes its connection once it has
  // sent at least that many bytes of an INCR transfer (0: never).
  SelectionOwner(const std::string& display_name, std::string text,
                 std::size_t die_after_bytes = 0);
  ~SelectionOwner();
  SelectionOwner(const SelectionOwner&) = delete;
  SelectionOwner& operator=(const SelectionOwner&) = delete;

  // Conversions of the text asked for so far.
  int TextRequests() const { return text_requests_; }
  bool Died() const { return died_; }

 private:
  void Run(const std::string& display_name);

  std::string text_;
  std::size_t die_after_bytes_;
  std::atomic<int> text_requests_{0};
  std::atomic<bool> owning_{false};
  std::atomic<bool> died_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testing_support
