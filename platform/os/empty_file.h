// Creating an empty file, either fresh or in place of an existing one.
#pragma once

#include <string>

namespace os {

enum class IfFileExists {
  kTruncate,  // empty the existing file
  kFail,      // fail: the name must be new (created exclusively, so no other writer takes it)
};

// False when the file could not be created (reason in os::LastErrorCode()).
bool CreateEmptyFile(const std::string& path, IfFileExists if_exists);

}  // namespace os
