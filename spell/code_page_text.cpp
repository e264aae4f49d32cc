/*
 * Converts between ANSI text and a dictionary's code page, ending the input at its first NUL in
 * both directions.
 */
#include "code_page_text.h"

#include "platform/os/code_page.h"

namespace spell {
namespace {

constexpr int kWindows1252 = 1252;

// Without a NUL, find gives npos and substr keeps the whole text.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::string TextToCodePage(int code_page, std::string_view text, std::size_t max_bytes) {
  text = UpToNul(text);
  if (code_page == kAnsiCodePage || code_page == kWindows1252) {
    return std::string(text.substr(0, max_bytes));
  }
  if (code_page != kUtf8CodePage) return {};
  std::string converted = os::Cp1252ToUtf8(text);
  // Refused rather than cut, which could split a character: "é" needs two bytes, so a limit of 1
  // gives an empty result.
  if (converted.size() > max_bytes) return {};
  return converted;
}

std::string TextFromCodePage(int code_page, std::string_view text) {
  text = UpToNul(text);
  if (code_page == kAnsiCodePage || code_page == kWindows1252) return std::string(text);
  if (code_page != kUtf8CodePage) return {};
  return os::Utf8ToCp1252(text);
}

}  // namespace spell
