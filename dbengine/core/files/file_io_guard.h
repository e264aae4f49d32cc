// TFileIOGuard: holds a file's I/O lock for a scope. A seek and the transfer after it must not
// interleave with another user's, as the users of one file share its position. Serves the
// engine's files and the base files under them alike (anything with LockIO and UnlockIO).
#pragma once

namespace dbe {

template <typename File>
class TFileIOGuard {
 public:
  explicit TFileIOGuard(File& file) : file_(file) { file_.LockIO(); }
  ~TFileIOGuard() { file_.UnlockIO(); }
  TFileIOGuard(const TFileIOGuard&) = delete;
  TFileIOGuard& operator=(const TFileIOGuard&) = delete;

 private:
  File& file_;
};

}  // namespace dbe
