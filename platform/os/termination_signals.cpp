#include "platform/os/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace os {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's write end for the handler, which can reach nothing else; -1 while no object
// catches the signals.
std::atomic<int> g_signal_write_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free descriptor");

extern "C" void WriteSignalNumber(int signal_number) {
  const int saved_errno = errno;
  const int fd = g_signal_write_fd.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal_number);
    // A full pipe already holds a request to end: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make the signal pipe");
  }
  read_end_ = FileDescriptor(ends[0]);
  write_end_ = FileDescriptor(ends[1]);
  int expected = -1;
  if (!g_signal_write_fd.compare_exchange_strong(expected, write_end_.Get())) {
    throw std::logic_error("the termination signals are caught already");
  }
  struct sigaction action {};
  action.sa_handler = WriteSignalNumber;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume: the loop sees the byte at its next pass.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (sigaction(kSignals[i], &action, &previous_[i]) != 0) {
      const int error = errno;
      for (std::size_t j = 0; j < i; ++j) sigaction(kSignals[j], &previous_[j], nullptr);
      g_signal_write_fd.store(-1);
      throw std::system_error(error, std::generic_category(), "cannot catch the signal");
    }
  }
}

TerminationSignals::~TerminationSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  g_signal_write_fd.store(-1);
}

std::optional<int> TerminationSignals::TakeSignal() {
  unsigned char byte = 0;
  if (read(read_end_.Get(), &byte, 1) != 1) return std::nullopt;
  return static_cast<int>(byte);
}

}  // namespace os
