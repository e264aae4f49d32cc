/*
 * Holds a text control's content as UTF-16 and converts at the edges; ANSI text goes in through
 * the Unicode setter, so the view is refreshed in one place.
 */
#include "platform/classlib/rich_edit.h"

#include "platform/os/code_page.h"

namespace classlib {

void TRichEdit::SetText(const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char byte : text) {
    wide.push_back(static_cast<char16_t>(os::Cp1252ToCodePoint(static_cast<unsigned char>(byte))));
  }
  SetUnicodeText(std::move(wide));
}

void TRichEdit::SetUnicodeText(std::u16string text) {
  text_ = std::move(text);
  if (view_) view_->Refresh();
}

std::string TRichEdit::Text() const {
  std::string narrow;
  narrow.reserve(text_.size());
  // Each unit is converted by itself, so a surrogate pair comes out as two characters.
  for (const char16_t unit : text_) {
    narrow.push_back(os::CodePointToCp1252(unit));
  }
  return narrow;
}

std::u16string Utf16FromLittleEndian(const std::string& bytes) {
  std::u16string text;
  // Written as i + 1 < size because size() - 1 would wrap round for empty input.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace classlib
