// A kernel submission ring (io_uring) that carries positioned reads only: many reads of one
// descriptor go to the kernel in one system call and their results come back together.
// Made through raw system calls; Open() fails where the kernel or a sandbox refuses rings
// (ENOSYS, EPERM), and the caller then reads one call at a time. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace os {

struct PositionedRead {
  std::int64_t offset = 0;
  std::int64_t count = 0;
  void* buffer = nullptr;
  // Set by the read: the bytes read (fewer at the end of the file), or -1 on failure.
  std::int64_t got = 0;
};

class ReadRing {
 public:
  // Reads in flight at most; longer lists go in several submissions.
  static constexpr unsigned kEntries = 64;

  // The ring, or null (errno in os::LastErrorCode()) where the system refuses one.
  static std::unique_ptr<ReadRing> Open();
  ~ReadRing();
  ReadRing(const ReadRing&) = delete;
  ReadRing& operator=(const ReadRing&) = delete;

  // Reads each request once through the ring, setting got to the kernel's answer: a count
  // (short ones are the caller's to finish) or -1. False when the ring itself failed and
  // may not be used again; requests it could not carry are left with got -1.
  bool Read(int fd, std::span<PositionedRead> reads);

 private:
  struct Mapping;
  ReadRing() = default;
  // Submits count entries already placed and waits for all of them; false on a ring failure.
  bool SubmitAndWait(std::span<PositionedRead> reads, unsigned count);

  int ring_fd_ = -1;
  std::unique_ptr<Mapping> map_;
  bool broken_ = false;
};

}  // namespace os
