/*
 * Asks the kernel for the running executable through a /proc link; failure gives an empty string.
 */
#include "program.h"

#include <filesystem>
#include <system_error>

#include "files.h"

namespace os {

std::string ProgramPath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : FromNativePath(path.native());
}

}  // namespace os
