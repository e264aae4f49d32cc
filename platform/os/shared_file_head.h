// A read-only shared mapping of the start of an open file, through which a process sees every
// write any process makes to those bytes (on a local file system) without a system call per
// look. Used where a small counter at the start of a file must be checked very often.
// The file must not be cut below the mapped bytes while they are looked at: the system would
// then stop the process with SIGBUS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

class SharedFileHead {
 public:
  SharedFileHead() = default;  // maps nothing
  // Maps the first bytes of the open descriptor's file when the file holds at least that many;
  // otherwise (or when the system refuses) maps nothing. The descriptor may be closed after.
  SharedFileHead(int descriptor, std::size_t bytes);
  ~SharedFileHead();
  SharedFileHead(SharedFileHead&& other) noexcept;
  SharedFileHead& operator=(SharedFileHead&& other) noexcept;
  SharedFileHead(const SharedFileHead&) = delete;
  SharedFileHead& operator=(const SharedFileHead&) = delete;

  bool Mapped() const { return data_ != nullptr; }
  std::size_t Size() const { return size_; }
  // The little-endian 32-bit word at the byte offset, read once as a whole.
  // Requires: Mapped(), offset a multiple of 4 and offset + 4 <= Size().
  std::uint32_t LoadUInt32LE(std::size_t offset) const;

 private:
  void Unmap();

  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace os
