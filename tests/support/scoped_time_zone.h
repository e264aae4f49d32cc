// Makes the C library's local time zone the given one for one test and puts the old one back.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "support/scoped_environment.h"

namespace testing_support {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone) {
    environment_.emplace();
    environment_->Set("TZ", zone);
    tzset();
  }
  ~ScopedTimeZone() {
    environment_.reset();
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<ScopedEnvironment> environment_;
};

}  // namespace testing_support
