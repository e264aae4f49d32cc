// Runs a test under a locale whose decimal separator is a comma (de_DE.UTF-8, which
// tools/setup.sh generates), for the C library and the C++ global locale; restores both.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

namespace testing_support {

class ScopedCommaLocale {
 public:
  ScopedCommaLocale() : previous_c_(std::setlocale(LC_ALL, nullptr)), previous_cpp_(std::locale()) {
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (active_) std::locale::global(std::locale("de_DE.UTF-8"));
  }
  ~ScopedCommaLocale() {
    std::setlocale(LC_ALL, previous_c_.c_str());
    std::locale::global(previous_cpp_);
  }
  ScopedCommaLocale(const ScopedCommaLocale&) = delete;
  ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

  // Whether the locale is in force and really writes "0,5" for one half.
  bool Active() const {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return active_ && std::string(text) == "0,5";
  }

 private:
  std::string previous_c_;
  std::locale previous_cpp_;
  bool active_ = false;
};

}  // namespace testing_support
