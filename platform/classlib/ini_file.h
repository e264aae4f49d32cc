// The class library's INI file with Windows profile-file behaviour: sections in brackets, one
// "key=value" line per key, names compared without regard to letter case, a value in matching
// quotes read without them, CR LF line ends. Every write goes through to the file (replaced
// as a whole, so readers never see half a file); a missing file reads as empty and is created
// by the first write. One codec for the settings, presets, tools and spelling files.
#pragma once

#include <string>
#include <vector>

namespace classlib {

class TIniFile {
 public:
  explicit TIniFile(std::string file_name);

  const std::string& FileName() const { return file_name_; }

  // The value of the key in the section, or the default when either is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;
  // Replaces the key's first line, or adds the key at the end of its section (and the section
  // at the end of the file). Throws std::system_error when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

  // The file's contents as written.
  std::string Contents() const;

  void SetWriteThrough(bool write_through) { write_through_ = write_through; }
  // Writes the contents to the file; throws std::system_error when it cannot be written.
  void UpdateFile() const;

 private:
  // The line index of the section header, -1 when missing.
  int FindSection(const std::string& section) const;
  // The line index of the key within the section starting after header, -1 when missing.
  int FindKey(int header, const std::string& key) const;
  // The index just past the section's last non-blank line.
  int SectionEnd(int header) const;

  std::string file_name_;
  std::vector<std::string> lines_;
  bool write_through_ = true;
};

}  // namespace classlib
