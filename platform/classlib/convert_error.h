// The class library's conversion error: a text that does not read as a number, date, time or
// boolean, or a value that does not fit its target.
#pragma once

#include <string>

#include "platform/classlib/exception.h"

namespace classlib {

class EConvertError : public Exception {
 public:
  explicit EConvertError(const std::string& message) : Exception(message) {}
};

}  // namespace classlib
