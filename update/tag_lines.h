// The tag-line format of the update descriptor and the remote version file: a value stands on
// one line between an opening and a closing tag ("<Version>1.2</Version>"), whatever else the
// line holds. Lines are read in pieces of at most 1023 bytes, each piece counting as a line,
// and a piece that ran into the end of the file is never looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/c_file.h"

namespace update {

// The longest piece one read takes (a 1024-byte buffer with its terminating zero).
inline constexpr std::size_t kTagLinePieceBytes = 1023;

// The text between the first open_tag and the first close_tag of the line, untrimmed; nothing
// when either is missing or the closing tag does not come after the opening one. The line ends
// at its first zero byte.
std::optional<std::string> TagValueInLine(std::string_view line, std::string_view open_tag,
                                          std::string_view close_tag);

// Reads a file's lines as the tag readers see them.
class TTagLineReader {
 public:
  // IsOpen() tells whether the file could be opened.
  explicit TTagLineReader(const std::string& path);

  bool IsOpen() const { return file_ != nullptr; }
  // The next piece with its line break; nothing at the end, which includes a last piece that
  // reached the end of the file.
  std::optional<std::string> NextLine();

 private:
  os::CFile file_;
};

}  // namespace update

// Empties value, then takes it from the first line that holds "<tag_name>" ... "</tag_name>".
// True when such a line was found; false also when the file cannot be opened.
bool KV_ReadTagFromFile(const std::string& path, std::string& value, const std::string& tag_name);

// The remote version file's tags.
bool KV_ReadProgramVersionTag(const std::string& path, std::string& value);
bool KV_ReadWhatsNewFileTag(const std::string& path, std::string& value);
bool KV_ReadOverrideVersionFileRemoteTag(const std::string& path, std::string& value);
bool KV_ReadOverrideWebPageTag(const std::string& path, std::string& value);
