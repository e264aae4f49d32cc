// Small in-place text helpers of the utility library: trimming, replacing, lower-casing and
// the smaller of two numbers. Texts are Windows-1252 bytes; nothing here knows multi-byte text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Removes blanks, tabs, CR and LF (and no other character) at both ends.
void KV_Trim(std::string& text);

// Replaces every occurrence of search, scanning on after each inserted replacement, so text
// that a replacement creates is never replaced again. With skipEscaped, a search text that
// begins with a backslash is left alone where a backslash stands right before it.
// Returns the number of replacements; an empty search text replaces nothing.
int KV_ReplaceAll(std::string& text, const std::string& search, const std::string& replacement,
                  bool skipEscaped);

// The class-library form of the same loop (no escape rule).
inline int Kvb_ReplaceAll(std::string& text, const std::string& search,
                          const std::string& replacement) {
  return KV_ReplaceAll(text, search, replacement, false);
}

// A copy with A..Z lowered; every other byte, the code page's accented letters included, stays.
std::string KV_ToLower(const std::string& text);

std::int32_t KV_Min(std::int32_t a, std::int32_t b);

namespace util {

// The class library's trim: every byte with a code of 32 or less goes at both ends.
std::string TrimSpaceAndControls(std::string_view text);

// True when text holds any of the parts.
bool ContainsAnyPart(const std::string& text, const std::vector<std::string>& parts);

}  // namespace util

// A text of exactly width characters: returned as it is when it has that length; otherwise a
// width below 3 counts as 3, a longer text is cut to width - 2 characters and "..", and a
// shorter one is padded at the end with fill.
std::string Kvb_FitToWidth(std::string text, std::int32_t width, char fill);
