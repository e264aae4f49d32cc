// A flag of the filter list that holds for one scope (a build running, a walk keeping its read),
// cleared again also when the scope ends by an exception.
#pragma once

namespace dbe {

class TFilterFlagScope {
 public:
  explicit TFilterFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFilterFlagScope() { flag_ = false; }
  TFilterFlagScope(const TFilterFlagScope&) = delete;
  TFilterFlagScope& operator=(const TFilterFlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace dbe
