#include "capture/clip_row_texts.h"

#include "capture/clip_blob.h"

namespace capture {

std::string MakeClipExcerpt(const std::string& text, std::size_t max_chars) {
  const std::string head = text.substr(0, max_chars);
  std::string excerpt;
  excerpt.reserve(head.size() * 2);
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] == '\n') {
      excerpt += "\\n";
      ++i;
    } else if (head[i] == '\t') {
      excerpt += "\\t";
    } else {
      excerpt += head[i];
    }
  }
  if (excerpt.size() > kExcerptFieldSize) excerpt.resize(kExcerptFieldSize);
  return excerpt;
}

std::string MakeShortExcerpt(const std::string& text) {
  if (text.empty()) return "empty";
  std::string excerpt = text.substr(0, 50);
  const std::size_t line_end = excerpt.find_first_of("\r\n");
  if (line_end != std::string::npos) excerpt.resize(line_end);
  return excerpt;
}

std::string ClipFormatTags(const KvClipBlob& blob) {
  std::string tags;
  const auto add = [&tags](bool present, const char* tag) {
    if (!present) return;
    if (!tags.empty()) tags += ',';
    tags += tag;
  };
  add(blob.hasSavedFormatNamed("CF_TEXT"), "TXT");
  add(blob.hasRichText(), "RCH");
  add(blob.hasUnicodeText(), "UNI");
  add(blob.hasHtml(), "HTM");
  add(blob.hasImage(), "IMG");
  add(blob.hasOtherFormat(), "OTHER");
  return tags;
}

}  // namespace capture
