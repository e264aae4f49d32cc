// Replacing a file as a whole: the new contents go to a fresh file beside it, which is then
// renamed over the old one, so readers see the old file or the new one, never a part.
// Failures return false, leave the old file as it was and keep the reason in LastErrorCode().
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace os {

// A file's new contents written piece by piece, for writers that stream: the pieces go to a
// fresh file beside it and Commit renames that over the old one (an existing file's permission
// bits carry over). Without Commit the fresh file is removed and the old file stays as it was.
class FileReplacement {
 public:
  // IsOpen() tells whether the fresh file could be made.
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool IsOpen() const;
  bool Write(std::string_view bytes);
  // Flushes the contents to the disk and renames them into place.
  bool Commit();

 private:
  class Temp;
  std::unique_ptr<Temp> temp_;
};

// Writes the bytes as the whole new contents of `path`, created when missing. An existing
// file's permission bits carry over.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// Copies `from` over `to` (created when missing), with the source's permission bits.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// Copies `from` to the new file `to`, with the source's permission bits; fails with EEXIST
// when `to` exists (a link included), also one that appears while copying.
bool CopyFileAsNew(const std::string& from, const std::string& to);

}  // namespace os
