// The class library's INI file with Windows profile-file behaviour: sections in brackets, one
// "key=value" line per key, names compared without regard to letter case, a value in matching
// quotes read without them, CR LF line ends. Every write goes through to the file (replaced
// as a whole, so readers never see half a file); a missing file reads as empty and is created
// by the first write. One codec for the settings, presets, tools and spelling files.
//
// The settings storage's values (ini_value.h encodes and decodes them):
// - text: in double quotes; a text holding characters below code 32 as text:"..." with "$"
//   doubled and each such character "$" and two upper-case hex digits. A text that itself
//   begins and ends with a double quote is quoted once more (""a"") so that reading, which
//   drops one pair of quotes, gives it back whole;
// - booleans "True" and "False" in quotes, read with or without them;
// - integers (Value, ItemIndex, HotKey, Charset, Height, Orientation, Size, counts) decimal;
// - floating-point numbers (date-times as day counts) in the shortest form that reads back
//   exactly, always with '.', whatever the locale;
// - lines of a memo: one text, each line followed by CR LF (so text:"a$0D$0Ab$0D$0A");
// - colours: the class library's name (clWindow) where it has one, else "$" and eight
//   upper-case hex digits of 0xAABBGGRR; decimal is read too;
// - enumeration values by name (fpFixed), sets in brackets ([fsBold,fsItalic]);
// - window placement: the keys "Left", "Top", "Width", "Height" and "WindowState"
//   (wsNormal, wsMinimized, wsMaximized) ahead of a saver's property keys.
// A saver writes its keys in its list's order; a value that does not decode leaves its
// property as it was.
//
// Reading a damaged or hand-edited file keeps what it can:
// - lines end at LF, a CR before it is dropped; a UTF-8 byte-order mark at the start is skipped
//   (and written only ahead of a first line that itself begins with one);
// - the first section of a name and the first key of a name within it win, as profile reads do;
// - a line that is neither a section header, a "key=value" line (key not empty), a comment
//   (";" or "#") nor blank is dropped, so the next write leaves it out; a header without its
//   closing bracket is written back closed;
// - other bytes (control characters, bytes Windows-1252 does not define) stay as they are.
// Unknown keys and sections stay, in their places, when the file is rewritten. A line's text
// is parsed once on load, so a very long line costs its length once, not once per lookup.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace classlib {

class TIniFile {
 public:
  // Where a new section goes: right after the last line (profile files), or after the last line
  // with an empty line closing it (the settings storage's layout, one empty line per section).
  enum class TSectionLayout { kPacked, kBlankLineAfter };

  explicit TIniFile(std::string file_name, TSectionLayout layout = TSectionLayout::kPacked);
  // Empty contents for the file, which is not read (the first UpdateFile replaces it).
  struct TStartEmpty {};
  TIniFile(std::string file_name, TSectionLayout layout, TStartEmpty)
      : file_name_(std::move(file_name)), layout_(layout) {}

  const std::string& FileName() const { return file_name_; }

  // The value of the key in the section, or the default when either is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;
  // The value as it stands in the file, trimmed but not unquoted; nothing when missing.
  std::optional<std::string> ReadRawValue(const std::string& section, const std::string& key) const;
  // Replaces the key's first line, or adds the key at the end of its section (and the section
  // at the end of the file). Throws std::system_error when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

  bool SectionExists(const std::string& section) const { return FindSection(section) >= 0; }

  // The file's contents as written.
  std::string Contents() const;

  void SetWriteThrough(bool write_through) { write_through_ = write_through; }
  // Writes the contents to the file; throws std::system_error when it cannot be written.
  void UpdateFile() const;

 private:
  enum class TLineKind { kOther, kSection, kKey };
  struct TLine {
    std::string text;
    TLineKind kind = TLineKind::kOther;
    std::string name;  // the section's or key's name, trimmed
  };

  void Parse(const std::string& text);
  // The line index of the section header, -1 when missing.
  int FindSection(const std::string& section) const;
  // The line index of the key within the section starting after header, -1 when missing.
  int FindKey(int header, const std::string& key) const;
  // The index just past the section's last non-blank line.
  int SectionEnd(int header) const;

  std::string file_name_;
  TSectionLayout layout_;
  std::vector<TLine> lines_;
  bool write_through_ = true;
};

}  // namespace classlib
