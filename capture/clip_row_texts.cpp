#include "capture/clip_row_texts.h"

#include "capture/clip_blob.h"
#include "platform/os/code_page.h"

namespace capture {

std::string ClipTextOfCapture(const std::string& ansi_text, const KvClipBlob& blob) {
  if (!blob.hasUnicodeText()) return ansi_text;
  std::string carried = os::Utf16LeToCp1252Lossless(blob.getUnicodeText());
  // A program may put two different texts; only the 8-bit form of the same text is replaced.
  if (carried != ansi_text && os::Cp1252WithoutEscapes(carried) == ansi_text) return carried;
  return ansi_text;
}

std::string MakeClipExcerpt(const std::string& text, std::size_t max_chars) {
  const std::string_view head = os::Cp1252Head(text, max_chars);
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
  if (excerpt.size() > kExcerptFieldSize) {
    excerpt.resize(os::Cp1252HeadBytes(excerpt, kExcerptFieldSize).size());
  }
  return excerpt;
}

std::string MakeShortExcerpt(const std::string& text) {
  if (text.empty()) return "empty";
  std::string excerpt(os::Cp1252Head(text, 50));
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
