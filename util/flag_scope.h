// Sets a flag for the life of the object and clears it on every way out, exceptions included:
// what runs meanwhile (a message pumped, a nested command) sees that work is under way.
#pragma once

namespace util {

class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace util
