// The class library's database error: raised by the dataset framework and by the database
// layers above it (the engine's own error descends from it).
#pragma once

#include <string>

#include "platform/classlib/exception.h"

namespace classlib {

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(const std::string& message) : Exception(message) {}
};

}  // namespace classlib
