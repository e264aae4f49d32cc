/*
 * Turns arbitrary bytes into the texts the update check reads and tests rules that must hold for
 * whatever they contain. The same text is used three times: line by line for tags, its first two
 * lines as versions, and whole as the what's-new file. The first broken rule makes the step return
 * false.
 */
#include "update_text_fuzz.h"

#include <string>
#include <string_view>

#include "update/tag_lines.h"
#include "update/version_compare.h"
#include "update/whats_new.h"

namespace update::testing {
namespace {

bool TagValueLiesInsideTheLine(std::string_view line) {
  const auto value = TagValueInLine(line, "<Program_Version>", "</Program_Version>");
  // No value is a valid outcome, and an empty value passes because an empty string is found in any
  // line.
  return !value || line.find(*value) != std::string_view::npos;
}

// Swapping the sides swaps "newer published" and "newer installed".
bool ComparisonIsAntisymmetric(const std::string& a, const std::string& b) {
  std::string message;
  const int forward = KV_CompareVersionStrings("Q", a, b, message);
  const int backward = KV_CompareVersionStrings("Q", b, a, message);
  // This check has to come before the array lookup below, where the outcome serves as the index.
  if (forward < -1 || forward > 2) return false;
  if (forward == kVersionFailed || backward == kVersionFailed) return true;
  // Indexed by the forward outcome: 0 stays the same, while 1 and 2 change places.
  const int mirrored[] = {kVersionSame, kVersionNewerInstalled, kVersionNewerPublished};
  return backward == mirrored[forward];
}

// The section is the whole text, a beginning of it or an end of it.
bool SectionComesFromTheText(const std::string& raw, const std::string& a, const std::string& b) {
  std::string section;
  const int result = KV_ExtractWhatsNewSection(raw, a, b, section);
  // Success must come with a non-empty section and failure with an empty one; the two sides are
  // equal exactly when that is broken.
  if ((result == 1) == section.empty()) return false;
  return raw.starts_with(section) || raw.ends_with(section);
}

}  // namespace

bool FuzzUpdateTextsOnce(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start < text.size();) {
    // Without a further line feed the end is the text size, and end + 1 then stops the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (!TagValueLiesInsideTheLine(std::string_view(text).substr(start, end - start))) return false;
    start = end + 1;
  }
  // The first two lines serve as the two version texts.
  const std::size_t first = std::min(text.find('\n'), text.size());
  const std::size_t second = std::min(text.find('\n', std::min(first + 1, text.size())), text.size());
  const std::string a = text.substr(0, first);
  // For "1.2\n1.10\n" first is 3 and second is 8, so b takes 8 - 3 - 1 = 4 characters from
  // position 4, "1.10". Without a line feed first equals the size and b is empty.
  const std::string b = first < text.size() ? text.substr(first + 1, second - first - 1) : "";
  return ComparisonIsAntisymmetric(a, b) && SectionComesFromTheText(text, a, b);
}

}  // namespace update::testing
