// Sets environment variables for one test and puts the old values back when it ends.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/os/environment.h"

namespace testing_support {

// Set and Unset store a variable's prior state through Save before they change it, and the
// destructor replays that record.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        os::SetEnvironmentVariable(name, *value);
      } else {
        os::UnsetEnvironmentVariable(name);
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    os::SetEnvironmentVariable(name, value);
  }
  void Unset(const std::string& name) {
    Save(name);
    os::UnsetEnvironmentVariable(name);
  }

 private:
  // Only the first change of a name is recorded: after Set("TZ", "A") and Set("TZ", "B") the map
  // still holds the value from before both.
  void Save(const std::string& name) {
    if (!saved_.count(name)) saved_[name] = os::GetEnvironmentVariable(name);
  }

  // Without a value the destructor unsets the name; an empty string counts as a value and is set
  // again.
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace testing_support
