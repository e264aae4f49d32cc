// The class library's floating-point exceptions, as the evaluator raises them where the hardware
// would trap: an invalid operation (such as the square root of a negative number) or an overflow
// (including currency arithmetic beyond its 64-bit range).
#pragma once

#include <string>

#include "platform/classlib/exception.h"

namespace dbe {

class EMathError : public classlib::Exception {
 public:
  explicit EMathError(const std::string& message) : classlib::Exception(message) {}
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
};

}  // namespace dbe
