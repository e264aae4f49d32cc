// TRichEdit, a read-mostly text control as a model that holds its text as UTF-16, so that a
// Unicode clipboard text is shown without passing through the ANSI code page; ANSI text put in
// is converted from Windows-1252. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/classlib/control.h"
#include "platform/classlib/view.h"

namespace classlib {

class TRichEdit : public TControl {
 public:
  explicit TRichEdit(std::string name) : TControl(std::move(name)) {}

  bool ReadOnly = true;
  // The font the text is shown in; empty: the view's default.
  std::string FontName;

  // ANSI (Windows-1252) text.
  void SetText(const std::string& text);
  // The edit control's set-text with code page 1200: the text as given.
  void SetUnicodeText(std::u16string text);
  void Clear() { SetUnicodeText({}); }
  const std::u16string& UnicodeText() const { return text_; }
  // The text in Windows-1252; characters it lacks as '?'.
  std::string Text() const;

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }

 private:
  std::u16string text_;
  std::unique_ptr<TView> view_;
};

// UTF-16 code units from little-endian bytes, up to the first zero unit; an odd last byte is
// dropped.
std::u16string Utf16FromLittleEndian(const std::string& bytes);

}  // namespace classlib
