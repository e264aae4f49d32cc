// Writing to a pipe whose reader may have gone, without SIGPIPE ending the program: the signal
// is blocked on the writing thread for the write and a pending one it raised is consumed.
#pragma once

#include <cstddef>

namespace actions {

enum class PipeWriteStatus { kAllWritten, kPipeFull, kReaderGone, kFailed };

struct PipeWriteResult {
  PipeWriteStatus status;
  std::size_t bytes_written;
};

// One write to a non-blocking descriptor; a full pipe takes what it has room for.
PipeWriteResult WriteToPipe(int fd, const char* bytes, std::size_t size);

}  // namespace actions
