// The names of the standard clipboard formats and the name sets by which a clip blob tells
// rich text, HTML and image formats apart. Comparisons are exact, letter case included.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace capture {

struct StandardFormatName {
  std::uint32_t id;
  std::string_view name;
};

// The 26 names every blob's format-name table starts with, in ascending id order.
std::span<const StandardFormatName> StandardFormatNames();

// In the order the content queries try them.
std::span<const std::string_view> RichTextFormatNames();
std::span<const std::string_view> HtmlFormatNames();

bool IsRichTextFormatName(std::string_view name);
bool IsHtmlFormatName(std::string_view name);
bool IsImageFormatName(std::string_view name);

// The name given to an id that neither the table nor the desktop knows.
inline constexpr std::string_view kUnknownFormatName = "unknown format";
inline constexpr std::string_view kUnicodeTextFormatName = "CF_UNICODETEXT";

}  // namespace capture
