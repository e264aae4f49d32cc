// Text controls of the form models: TEdit, one line of Text, and TMemo, a list of Lines.
// A change runs OnChange.
#pragma once

#include <functional>
#include <memory>

#include "platform/classlib/control.h"
#include "platform/classlib/view.h"

namespace classlib {

class TEdit : public TControl {
 public:
  TEdit(std::string name, std::string text) : TControl(std::move(name)), text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  void SetText(std::string text);

  // Shown as a box of several lines without word wrap, tabs typed in; Text keeps its line ends
  // (CR LF from what the user types).
  bool MultiLine = false;
  // A box with a drop-down list of earlier texts (Choices, most recent first) beside its own.
  bool DropDown = false;
  TStringLines Choices;

  TNotifyEvent OnChange;
  // A character typed into the box (Tab and Escape included); a handler that sets it to 0
  // swallows it.
  std::function<void(TEdit&, char& key)> OnKeyPress;
  // True when the key went through (no handler swallowed it).
  bool KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(*this, key);
    return key != 0;
  }

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

  // A view shown while the form is; refreshed after each change of the text.
  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }
  void SetFocus() override {
    if (view_) view_->Focus();
  }

 private:
  std::string text_;
  std::unique_ptr<TView> view_;
};

class TMemo : public TControl {
 public:
  TMemo(std::string name, TStringLines lines) : TControl(std::move(name)), lines_(std::move(lines)) {}

  const TStringLines& Lines() const { return lines_; }
  void SetLines(TStringLines lines);
  // Adds the lines after the last one (nothing for none), without copying those before.
  void AppendLines(TStringLines more);
  // Long lines wrap at the memo's width (with a vertical scroll bar only); without, both
  // scroll bars show.
  bool WordWrap = true;
  // The face the memo shows its text in; empty: the view's own.
  std::string FontName;

  // Shown for reading and copying only: the user cannot change the lines.
  bool ReadOnly = false;
  // Shows its newest lines, as a log does: a view keeps the last line in sight.
  bool FollowEnd = false;

  TNotifyEvent OnChange;

  std::optional<TPropertyValue> GetPropertyValue(std::string_view path) const override;
  bool SetPropertyValue(std::string_view path, const TPropertyValue& value) override;

 private:
  TStringLines lines_;
};

}  // namespace classlib
