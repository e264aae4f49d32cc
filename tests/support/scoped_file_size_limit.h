// Limits the size of the files this process writes (RLIMIT_FSIZE) for one test, the way a full
// disk cuts a copy short: a write past the limit is cut or refused with EFBIG. The signal such a
// write raises is ignored meanwhile; both are put back when the object goes.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace testing_support {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t limit_bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &signal_before_);
    rlimit limited = before_;
    limited.rlim_cur = limit_bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::sigaction(SIGXFSZ, &signal_before_, nullptr);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit before_{};
  struct sigaction signal_before_ {};
};

}  // namespace testing_support
