/*
 * Offers three escapings of differing reach: blanks and quotes alone, a byte-wise form that leaves
 * the text's encoding as it is, and a query form that converts to UTF-8 first. They are not
 * interchangeable, as the same text comes out differently.
 */
#include "util/kv_escape.h"

#include <string_view>

#include "platform/os/code_page.h"
#include "util/kv_text.h"

void Kvb_EscapeSpacesAndQuotes(std::string& text) {
  Kvb_ReplaceAll(text, " ", "%20");
  Kvb_ReplaceAll(text, "\"", "%22");
}

namespace {

// Hyphen, dot and underscore are not in this set, so KV_UrlEncode turns "a-b" into "a%2db".
bool StaysInAddress(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("~!*()'").find(c) != std::string_view::npos;
}

}  // namespace

std::string KV_UrlEncode(const std::string& text, bool strict, bool plusForBlank) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    if (c == ' ') {
      encoded += plusForBlank ? '+' : ' ';
    } else if (c == '+') {
      encoded += "%2B";  // upper case, unlike the other escapes
    } else if (StaysInAddress(c) || (!strict && (c == '=' || c == '&' || c == '%'))) {
      encoded += c;
    } else {
      // Taken as unsigned so that both halves of a byte from 0x80 up index the digits within 0 to
      // 15.
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string KV_EscapeUrlQueryComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // One character may become several escapes: the byte 0xE9 turns into C3 A9 and comes out as
  // "%C3%A9".
  const std::string utf8 = os::Cp1252ToUtf8(text);
  std::string encoded;
  encoded.reserve(utf8.size() * 3);
  for (const char c : utf8) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}
