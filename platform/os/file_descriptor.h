// Owns one open file descriptor and closes it when destroyed.
// Move-only; an empty object holds -1.
#pragma once

namespace os {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();

  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Gives up ownership without closing.
  int Release();

  // Closes now; false (errno in os::LastErrorCode()) when the system reports a failure.
  // The descriptor is gone either way.
  bool Close();

 private:
  int fd_ = -1;
};

}  // namespace os
