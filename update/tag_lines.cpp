/*
 * Extracts tagged values from text files one line at a time. TTagLineReader cuts the file into
 * pieces, TagValueInLine looks for a tag pair within one piece, and KV_ReadTagFromFile joins the
 * two for a single tag; the functions after it fix the tag's name.
 */
#include "update/tag_lines.h"

#include <cstdio>

namespace update {

std::optional<std::string> TagValueInLine(std::string_view line, std::string_view open_tag,
                                          std::string_view close_tag) {
  line = line.substr(0, line.find('\0'));
  const std::size_t open = line.find(open_tag);
  const std::size_t close = line.find(close_tag);
  if (open == std::string_view::npos || close == std::string_view::npos) return std::nullopt;
  const std::size_t value_start = open + open_tag.size();
  // In "<Version>1.2</Version>" the value starts at 9 and the closing tag at 12, giving three
  // characters. With nothing between the tags both are 9, and the result is an empty text, not a
  // missing one.
  if (open >= close || value_start > close) return std::nullopt;
  return std::string(line.substr(value_start, close - value_start));
}

TTagLineReader::TTagLineReader(const std::string& path) : file_(os::OpenCFile(path, "rb")) {}

std::optional<std::string> TTagLineReader::NextLine() {
  if (file_ == nullptr) return std::nullopt;
  std::string piece;
  // A line of 2000 bytes, its break included, comes as pieces of 1023 and 977, so a tag pair lying
  // across the cut is not found. A last piece of exactly 1023 bytes is still returned, because the
  // loop stops before meeting the end.
  while (piece.size() < kTagLinePieceBytes) {
    const int c = std::fgetc(file_.get());
    // Reaching the end (or a read error) ends the reading: this piece is not looked at.
    if (c == EOF) return std::nullopt;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return piece;
}

}  // namespace update

bool KV_ReadTagFromFile(const std::string& path, std::string& value, const std::string& tag_name) {
  value.clear();
  update::TTagLineReader reader(path);
  if (!reader.IsOpen()) return false;
  const std::string open_tag = "<" + tag_name + ">";
  const std::string close_tag = "</" + tag_name + ">";
  while (const auto line = reader.NextLine()) {
    if (auto found = update::TagValueInLine(*line, open_tag, close_tag)) {
      // The first match wins and the rest of the file is not read. An empty value still counts as
      // found.
      value = std::move(*found);
      return true;
    }
  }
  return false;
}

bool KV_ReadProgramVersionTag(const std::string& path, std::string& value) {
  return KV_ReadTagFromFile(path, value, "Program_Version");
}

bool KV_ReadWhatsNewFileTag(const std::string& path, std::string& value) {
  return KV_ReadTagFromFile(path, value, "WhatsNewFile");
}

bool KV_ReadOverrideVersionFileRemoteTag(const std::string& path, std::string& value) {
  return KV_ReadTagFromFile(path, value, "Override_VersionFileRemote");
}

bool KV_ReadOverrideWebPageTag(const std::string& path, std::string& value) {
  return KV_ReadTagFromFile(path, value, "Override_WebPage");
}
