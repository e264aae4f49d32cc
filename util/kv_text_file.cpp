#include "kv_text_file.h"

#include <cstddef>
#include <cstdio>

#include "platform/os/c_file.h"
#include "platform/os/file_replace.h"

namespace {

constexpr std::size_t kTextHeadLimitBytes = 256000;

// Reads a whole open file; false on a read error.
bool ReadRest(std::FILE* file, std::string& bytes) {
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  return std::ferror(file) == 0;
}

}  // namespace

bool Kvb_SaveTextFile(const std::string& text, const std::string& path) {
  // CR LF counts as one break and a lone CR as one; a lone LF is a break too, because text
  // output turns every line feed into CR LF.
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      bytes += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      bytes += c;
    }
  }
  return os::ReplaceFileContents(path, bytes);
}

bool Kvb_LoadTextFile(std::string& text, const std::string& path) {
  text.clear();
  const os::CFile file = os::OpenCFile(path, "rb");
  if (!file) return false;
  std::string bytes;
  // A read that fails half-way (a folder, an I/O error) is not a loaded file.
  if (!ReadRest(file.get(), bytes)) return false;
  // Text input reads CR LF as one line feed; a CR elsewhere is an ordinary character.
  text.reserve(bytes.size() + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\n') {
      text += "\r\n";
    } else {
      text += bytes[i];
    }
  }
  if (!bytes.empty() && bytes.back() != '\n') text += "\r\n";
  return true;
}

std::string Kvb_ReadTextFileHead(const std::string& path) {
  const os::CFile file = os::OpenCFile(path, "rb");
  if (!file) return {};
  std::string head(kTextHeadLimitBytes, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  if (std::ferror(file.get()) != 0) return {};
  while (!head.empty() && static_cast<unsigned char>(head.back()) < 32) head.pop_back();
  const std::size_t zero = head.find('\0');
  if (zero != std::string::npos) head.resize(zero);
  return head;
}
