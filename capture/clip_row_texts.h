// Texts a clip row keeps beside its data: the excerpt shown in the list, the short excerpt of
// the title template, and the Formats tags that say which kinds of data its blob holds.
#pragma once

#include <cstddef>
#include <string>

namespace capture {

class KvClipBlob;

// The ExcerptText field's size: no excerpt is longer.
inline constexpr std::size_t kExcerptFieldSize = 255;

// The text a clip row keeps of a capture whose 8-bit text is `ansi_text`: when the blob's
// Unicode text says the same but for characters the code page lacks, it is that text with
// those characters carried as escapes, so the row shows and finds them; otherwise ansi_text.
std::string ClipTextOfCapture(const std::string& ansi_text, const KvClipBlob& blob);

// The first max_chars characters, then each CR LF written as "\n" and each TAB as "\t". The
// escapes can make the text longer than max_chars; it is cut to the field's size last, so a
// row always takes its excerpt.
std::string MakeClipExcerpt(const std::string& text, std::size_t max_chars);

// "empty" for an empty text; otherwise its first 50 characters, cut before the first CR or LF.
std::string MakeShortExcerpt(const std::string& text);

// "TXT", "RCH", "UNI", "HTM", "IMG" and "OTHER", those that hold, comma-separated in this order.
std::string ClipFormatTags(const KvClipBlob& blob);

}  // namespace capture
