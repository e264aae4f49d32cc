#include "ini_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/os/code_page.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace classlib {
namespace {

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (os::Cp1252ToUpper(static_cast<unsigned char>(a[i])) !=
        os::Cp1252ToUpper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool IsSectionHeader(const std::string& line) {
  const std::string trimmed = Trim(line);
  return !trimmed.empty() && trimmed[0] == '[';
}

std::string SectionName(const std::string& line) {
  const std::string trimmed = Trim(line);
  const std::size_t close = trimmed.find(']');
  return Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

}  // namespace

TIniFile::TIniFile(std::string file_name) : file_name_(std::move(file_name)) {
  std::ifstream in(os::ToNativePath(file_name_), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
}

int TIniFile::FindSection(const std::string& section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (IsSectionHeader(lines_[i]) && SameName(SectionName(lines_[i]), section)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int TIniFile::FindKey(int header, const std::string& key) const {
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    if (IsSectionHeader(lines_[i])) break;
    const std::size_t equals = lines_[i].find('=');
    if (equals != std::string::npos && SameName(Trim(lines_[i].substr(0, equals)), key)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int TIniFile::SectionEnd(int header) const {
  int end = header + 1;
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    if (IsSectionHeader(lines_[i])) break;
    if (!Trim(lines_[i]).empty()) end = static_cast<int>(i) + 1;
  }
  return end;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& default_value) const {
  const int header = FindSection(section);
  if (header < 0) return default_value;
  const int line = FindKey(header, key);
  if (line < 0) return default_value;
  const std::string& text = lines_[static_cast<std::size_t>(line)];
  std::string value = Trim(text.substr(text.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  std::vector<std::string> previous = lines_;
  const std::string line = key + "=" + value;
  int header = FindSection(section);
  if (header < 0) {
    lines_.push_back("[" + section + "]");
    lines_.push_back(line);
  } else if (const int existing = FindKey(header, key); existing >= 0) {
    lines_[static_cast<std::size_t>(existing)] = line;
  } else {
    lines_.insert(lines_.begin() + SectionEnd(header), line);
  }
  if (!write_through_) return;
  try {
    UpdateFile();
  } catch (...) {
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
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

}  // namespace classlib
