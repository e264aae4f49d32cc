// A flag of the filter list that holds for one scope (a build running, a walk keeping its read,
// a deferred key list), given its old value back also when the scope ends by an exception.
#pragma once

#include <utility>

namespace dbe {

class TFilterFlagScope {
 public:
  explicit TFilterFlagScope(bool& flag) : flag_(flag), before_(std::exchange(flag, true)) {}
  ~TFilterFlagScope() { flag_ = before_; }
  TFilterFlagScope(const TFilterFlagScope&) = delete;
  TFilterFlagScope& operator=(const TFilterFlagScope&) = delete;

 private:
  bool& flag_;
  bool before_;
};

}  // namespace dbe
