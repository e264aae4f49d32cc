#include "platform/os/instance_doorbell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/os/instance_lock.h"

namespace os {
namespace {

std::string PipePath(const std::string& folder, const std::string& key) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + InstanceFileName(key, ".bell");
}

}  // namespace

InstanceDoorbell::InstanceDoorbell(const std::string& folder, const std::string& key)
    : path_(PipePath(folder, key)) {
  // A pipe left by an instance that was killed is simply reused.
  if (mkfifo(path_.c_str(), 0600) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "cannot make the pipe " + path_);
  }
  // Read and write: the listener's own write end keeps the pipe from reading as ended between
  // rings.
  fd_ = FileDescriptor(open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (!fd_.IsOpen()) {
    throw std::system_error(errno, std::generic_category(), "cannot open the pipe " + path_);
  }
  struct stat info {};
  if (fstat(fd_.Get(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
    fd_ = FileDescriptor();
    throw std::system_error(EINVAL, std::generic_category(), "not a pipe: " + path_);
  }
  TakeRings();  // a ring meant for an earlier listener is not this one's
}

InstanceDoorbell::~InstanceDoorbell() {
  if (fd_.IsOpen()) unlink(path_.c_str());
}

bool InstanceDoorbell::TakeRings() {
  bool rang = false;
  char buffer[64];
  while (read(fd_.Get(), buffer, sizeof buffer) > 0) rang = true;
  return rang;
}

bool InstanceDoorbell::Ring(const std::string& folder, const std::string& key) {
  const std::string path = PipePath(folder, key);
  // Write-only and non-blocking: refused (ENXIO) when nobody has the pipe open to read.
  FileDescriptor fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.IsOpen()) return false;
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0 || !S_ISFIFO(info.st_mode)) return false;
  const char ring = 1;
  // A full pipe holds rings enough already.
  return write(fd.Get(), &ring, 1) == 1 || errno == EAGAIN;
}

}  // namespace os
