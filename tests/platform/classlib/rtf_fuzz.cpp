#include "rtf_fuzz.h"

#include <string>
#include <string_view>

#include "platform/classlib/rtf_reader.h"

namespace classlib::testing {

bool FuzzRtfReadOnce(const std::uint8_t* data, std::size_t size) {
  const TRichDocument document =
      ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string html = RichDocumentToHtml(document);
  // Every tag in the HTML is one the writer makes: the document's text cannot open another.
  std::size_t tags = 0;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    static constexpr std::string_view kTags[] = {"<html>", "<body>", "<p ", "</p>", "<span ",
                                                 "</span>", "<br>", "</body>", "</html>"};
    bool known = false;
    for (const std::string_view tag : kTags) known = known || html.compare(at, tag.size(), tag) == 0;
    if (!known) return false;
    ++tags;
  }
  return tags >= 4;
}

}  // namespace classlib::testing
