/*
 * Holds an INI file as a list of its lines, each marked as header, key or other, with the names
 * taken out once when the text is parsed. A lookup scans that list for the section header and then
 * for the key, stopping at the next header. A write replaces or inserts a single line, so the
 * others keep their order, and then replaces the whole file. With write-through off, changes stay
 * in memory until UpdateFile is called.
 */
#include "ini_file.h"

#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/classlib/ini_value.h"
#include "platform/os/code_page.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace classlib {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsComment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

}  // namespace

TIniFile::TIniFile(std::string file_name, TSectionLayout layout)
    : file_name_(std::move(file_name)), layout_(layout) {
  // Binary mode leaves the line ends to Parse. A file that cannot be opened gives an empty text
  // and so no lines.
  std::ifstream in(os::ToNativePath(file_name_), std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();  // in one piece: a damaged file may hold very long lines
  Parse(std::move(text).str());
}

void TIniFile::Parse(const std::string& text) {
  std::size_t start = text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;

    const std::string_view trimmed = TrimIniBlanks(line);
    TLine parsed;
    if (!trimmed.empty() && trimmed[0] == '[') {
      const std::size_t close = trimmed.find(']');
      parsed.kind = TLineKind::kSection;
      // In "[ A ] x" the bracket closes at 4, so three characters from 1 are taken and trimmed to
      // "A". Without a closing bracket the npos count takes the rest of the line.
      parsed.name =
          TrimIniBlanks(trimmed.substr(1, close == std::string_view::npos ? close : close - 1));
      parsed.text = close == std::string_view::npos ? "[" + parsed.name + "]" : std::string(line);
    } else if (trimmed.empty() || IsComment(trimmed)) {
      parsed.text = line;
    } else {
      // The first "=" divides the line: "a=b=c" is key "a" with the value "b=c".
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) continue;  // damaged: no key
      parsed.name = TrimIniBlanks(line.substr(0, equals));
      if (parsed.name.empty()) continue;
      parsed.kind = TLineKind::kKey;
      parsed.text = line;
    }
    lines_.push_back(std::move(parsed));
  }
}

int TIniFile::FindSection(const std::string& section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == TLineKind::kSection && os::Cp1252SameText(lines_[i].name, section)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The search starts below a header, so keys ahead of the file's first header are kept but cannot
// be found.
int TIniFile::FindKey(int header, const std::string& key) const {
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    if (lines_[i].kind == TLineKind::kSection) break;
    if (lines_[i].kind == TLineKind::kKey && os::Cp1252SameText(lines_[i].name, key)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int TIniFile::SectionEnd(int header) const {
  int end = header + 1;
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    if (lines_[i].kind == TLineKind::kSection) break;
    // Blank lines do not move the end. With the header at 0, a key at 1, a blank line at 2 and the
    // next header at 3, the end is 2, so a new key goes in above the blank line. A section with no
    // lines ends right after its header.
    if (!TrimIniBlanks(lines_[i].text).empty()) end = static_cast<int>(i) + 1;
  }
  return end;
}

std::optional<std::string> TIniFile::ReadRawValue(const std::string& section,
                                                  const std::string& key) const {
  const int header = FindSection(section);
  if (header < 0) return std::nullopt;
  const int line = FindKey(header, key);
  if (line < 0) return std::nullopt;
  const std::string& text = lines_[static_cast<std::size_t>(line)].text;
  return std::string(TrimIniBlanks(std::string_view(text).substr(text.find('=') + 1)));
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& default_value) const {
  std::optional<std::string> value = ReadRawValue(section, key);
  if (!value) return default_value;
  // The size test keeps a lone quote as it is, since it would be both the first and the last
  // character.
  if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
      value->back() == value->front()) {
    return value->substr(1, value->size() - 2);
  }
  return *value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // Kept only to undo a failed write to the file: a batch in memory writes nothing.
  std::vector<TLine> previous;
  if (write_through_) previous = lines_;
  TLine line{key + "=" + value, TLineKind::kKey, std::string(TrimIniBlanks(key))};
  const int header = FindSection(section);
  if (header < 0) {
    // A new section after an earlier one without its closing empty line gets one first.
    if (layout_ == TSectionLayout::kBlankLineAfter && !lines_.empty() &&
        !TrimIniBlanks(lines_.back().text).empty()) {
      lines_.push_back(TLine{});
    }
    lines_.push_back(TLine{"[" + section + "]", TLineKind::kSection, section});
    lines_.push_back(std::move(line));
    if (layout_ == TSectionLayout::kBlankLineAfter) lines_.push_back(TLine{});
  } else if (const int existing = FindKey(header, key); existing >= 0) {
    // The whole line is replaced, so the key's old spelling and the blanks around "=" give way to
    // the key as passed.
    lines_[static_cast<std::size_t>(existing)] = std::move(line);
  } else {
    lines_.insert(lines_.begin() + SectionEnd(header), std::move(line));
  }
  if (!write_through_) return;
  try {
    UpdateFile();
  } catch (...) {
    // Without this, later reads would return the value that was not written, and the next write
    // would carry it along.
    lines_ = std::move(previous);
    throw;
  }
}

void TIniFile::UpdateFile() const {
  if (!os::ReplaceFileContents(file_name_, Contents())) {
    throw std::system_error(os::LastErrorCode(), std::generic_category(), "cannot write " + file_name_);
  }
}

std::string TIniFile::Contents() const {
  std::string text;
  // Reading skips a mark at the start: a first line that begins with one (a second mark in the
  // file read) keeps it only behind another.
  if (!lines_.empty() && lines_.front().text.starts_with(kUtf8ByteOrderMark)) {
    text = kUtf8ByteOrderMark;
  }
  // Parse drops the line ends, so a file that used bare LF gets CR LF throughout, the last line
  // included.
  for (const TLine& line : lines_) text += line.text + "\r\n";
  return text;
}

}  // namespace classlib
