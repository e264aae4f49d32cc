/*
 * One open call both tests for the name and creates or empties the file, so no other process can
 * slip in between.
 */
#include "empty_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "files.h"

namespace os {

bool CreateEmptyFile(const std::string& path, IfFileExists if_exists) {
  const int exists_flag = if_exists == IfFileExists::kFail ? O_EXCL : O_TRUNC;
  const int fd =
      open(ToNativePath(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | exists_flag, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace os
