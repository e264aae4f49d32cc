// The class library's root exception: every error the library or the program raises on purpose
// carries a message text (Windows-1252) and descends from it.
#pragma once

#include <stdexcept>
#include <string>

namespace classlib {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}

  std::string Message() const { return what(); }
};

}  // namespace classlib
