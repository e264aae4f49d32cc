/*
 * Makes one write to a descriptor and turns the outcome into a status and a byte count.
 * WriteToPipe holds a SigpipeBlock across the write and reports EPIPE to it through NoteRaised,
 * which tells the destructor to clear the signal before it restores the mask.
 */
#include "actions/pipe_write.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace actions {
namespace {

bool SigpipePending() {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

// Blocks SIGPIPE on this thread for its lifetime; a SIGPIPE the guarded write raised is taken
// off the thread before the old mask returns, so it is never delivered.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
    // A SIGPIPE pending before the write belongs to someone else and must stay pending, so the
    // destructor then takes nothing.
    was_pending_ = SigpipePending();
  }
  ~SigpipeBlock() {
    if (raised_ && !was_pending_) {
      const timespec no_wait{};
      // The zero timeout makes this return at once when no signal is pending.
      while (sigtimedwait(&pipe_only_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  void NoteRaised() { raised_ = true; }

 private:
  sigset_t pipe_only_;
  sigset_t previous_;
  bool was_pending_ = false;
  bool raised_ = false;
};

}  // namespace

PipeWriteResult WriteToPipe(int fd, const char* bytes, std::size_t size) {
  SigpipeBlock block;
  while (true) {
    const ssize_t written = write(fd, bytes, size);
    if (written >= 0) {
      const auto count = static_cast<std::size_t>(written);
      // With 60 of 100 bytes taken the result is kPipeFull and 60, and the caller goes on from
      // byte 60.
      return {count == size ? PipeWriteStatus::kAllWritten : PipeWriteStatus::kPipeFull, count};
    }
    // An interrupted write that returns -1 has transferred nothing, so repeating it whole
    // duplicates no bytes.
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {PipeWriteStatus::kPipeFull, 0};
    if (errno == EPIPE) {
      block.NoteRaised();
      return {PipeWriteStatus::kReaderGone, 0};
    }
    return {PipeWriteStatus::kFailed, 0};
  }
}

}  // namespace actions
