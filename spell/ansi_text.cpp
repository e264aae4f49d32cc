/*
 * Works on Windows-1252 text one byte at a time, so mapping case never changes a length. The list
 * functions rest on SameTextIgnoringCase, which compares upper-case forms.
 */
#include "ansi_text.h"

#include <algorithm>

#include "platform/os/code_page.h"

namespace spell {

std::string AnsiLower(const std::string& text) {
  std::string lower = text;
  // The cast to unsigned char comes first because char may be signed: é (0xE9) would otherwise
  // arrive as a negative number.
  for (char& ch : lower) ch = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(ch)));
  return lower;
}

std::string AnsiUpper(const std::string& text) {
  std::string upper = text;
  for (char& ch : upper) ch = static_cast<char>(os::Cp1252ToUpper(static_cast<unsigned char>(ch)));
  return upper;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  // The size check must come first, since std::equal reads as many bytes from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return os::Cp1252ToUpper(static_cast<unsigned char>(x)) ==
                  os::Cp1252ToUpper(static_cast<unsigned char>(y));
         });
}

bool ContainsIgnoringCase(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& item) { return SameTextIgnoringCase(item, name); });
}

void RemoveIgnoringCase(std::vector<std::string>& list, const std::string& name) {
  std::erase_if(list, [&](const std::string& item) { return SameTextIgnoringCase(item, name); });
}

std::string FileNamePart(const std::string& path) {
  // Either separator counts: "a\b/c.dic" gives "c.dic", and a path ending in a separator gives an
  // empty name.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAnsiAlphaNumeric(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return true;
  // A byte whose two case forms differ must be a letter.
  if (os::Cp1252ToUpper(byte) != os::Cp1252ToLower(byte)) return true;
  // Letters without a second case in the code page.
  switch (byte) {
    case 0x83:  // ƒ
    case 0xAA:  // ª
    case 0xB5:  // µ
    case 0xBA:  // º
    case 0xDF:  // ß
      return true;
    default:
      return false;
  }
}

}  // namespace spell
