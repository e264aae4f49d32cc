// TRichMemo, a multi-line text control as a model with character formats laid over the text:
// marks (a range with text colour, background colour and font style) that a view draws on top of the
// text without changing it, the selection, and case-blind find. Positions count the text's
// characters, 0-based. A view may also say where it shows the text on the screen. GUI thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/color.h"
#include "platform/classlib/control.h"
#include "platform/classlib/view.h"

namespace classlib {

struct TTextMark {
  int Start = 0;
  int Length = 0;
  TColor TextColor = clWindowText;
  TColor BackColor = clWindow;
  TFontStyles Style = 0;
};

// A wavy underline under a range of the text (a misspelled word).
struct TTextUnderline {
  int Start = 0;
  int Length = 0;
  TColor Color = 0x0000FF;  // red
  bool operator==(const TTextUnderline&) const = default;
};

// Where a view shows a memo's text on the screen, for placing a window beside a word: the
// screen point of the first shown line's left edge, the text area's size, the font's line
// height and average character width, and the first line shown (0-based, CR LF lines).
struct TMemoScreenPlace {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int LineHeight = 16;
  int AverageCharWidth = 8;
  int FirstVisibleLine = 0;
};

// A memo's view that knows where it shows the text.
class TRichMemoScreenView : public TView {
 public:
  // Nothing while the text is not on the screen.
  virtual std::optional<TMemoScreenPlace> ScreenPlace() const = 0;
};

// Which scroll bars a memo shows.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Who made a change of a memo's text.
enum class TTextChange {
  tcProgram,  // the program's own SetText
  tcTyped,    // the person's keys in the view: typing, deleting, undoing
  tcPutIn,    // the person put text in from elsewhere: a paste or a drop
};

class TRichMemo : public TControl {
 public:
  explicit TRichMemo(std::string name) : TControl(std::move(name)) {}

  const std::string& Text() const { return text_; }
  int TextLength() const { return static_cast<int>(text_.size()); }
  // A new text drops the marks and puts the caret at the start; runs OnChange. The change is
  // the program's.
  void SetText(std::string text) { ChangeText(std::move(text), TTextChange::tcProgram); }
  // The person's change of the text, as the view reports it; otherwise as SetText.
  void InputText(std::string text, TTextChange how) { ChangeText(std::move(text), how); }
  // Who made the last change of the text (OnChange reads it).
  TTextChange LastChange() const { return last_change_; }

  // How many lines high a dialog that lays the memo out shows it: one for a live sample, more
  // for a text the user writes (which then scrolls).
  int DialogLines = 1;

  // The memo's own font colour and background: a range formatted with these and no style
  // carries no mark.
  TColor FontColor = clWindowText;
  TColor Color = clWindow;

  // Long lines wrap at the memo's width when set; the view shows the scroll bars asked for.
  bool WordWrap() const { return word_wrap_; }
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetWordWrap(bool on) {
    word_wrap_ = on;
    Changed();
  }
  void SetScrollBars(TScrollStyle bars) {
    scroll_bars_ = bars;
    Changed();
  }

  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  // Kept within the text.
  void SetSelStart(int start);
  void SetSelLength(int length);
  // The text shown; the view scrolls the caret into view at its next refresh.
  void ScrollCaret() { Changed(); }

  // The first occurrence of what from start within length characters, letter case ignored;
  // -1 when none.
  int FindText(const std::string& what, int start, int length) const;

  // Formats the range: the plain format takes the range's marks away, any other adds a mark
  // over it (later marks are drawn over earlier ones).
  void FormatRange(int start, int length, TColor text_color, TColor back_color,
                   TFontStyles style);
  const std::vector<TTextMark>& Marks() const { return marks_; }

  // Changes inside a batch reach the view once, at the outermost EndUpdate.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate() {
    if (update_count_ > 0 && --update_count_ == 0) Changed();
  }

  std::function<void(TRichMemo&)> OnChange;
  // Asked by the view before it draws: the wavy underlines of the lines first..last (0-based,
  // CR LF lines) it shows; focused says whether the view has the keyboard focus. Unset: none.
  std::function<std::vector<TTextUnderline>(int first_line, int last_line, bool focused)>
      OnGetUnderlines;
  // The underlines must be drawn anew (the checker's state changed).
  void UnderlinesChanged() { Changed(); }

  // What live spelling hears of the user's input as the view reports it: a character typed
  // (before the memo takes it), any key pressed down and released, a mouse button released,
  // the focus gained or lost, how long drawing the underlines took, and a request for the
  // context menu at a character (-1: at the caret, from the keyboard) and a screen point,
  // answered true when live spelling showed its own menu. Unset: nothing.
  struct TInputHooks {
    std::function<void(char typed)> KeyPress;
    std::function<void()> KeyDown;
    std::function<void()> KeyUp;
    std::function<void()> MouseUp;
    std::function<void()> FocusChanged;
    std::function<void(std::uint32_t elapsed_ms)> Painted;
    std::function<bool(int position, int screen_x, int screen_y)> ContextMenu;
  };
  TInputHooks LiveInput;
  void InputKeyPress(char typed) { Call(LiveInput.KeyPress, typed); }
  void InputKeyDown() { Call(LiveInput.KeyDown); }
  void InputKeyUp() { Call(LiveInput.KeyUp); }
  void InputMouseUp() { Call(LiveInput.MouseUp); }
  void InputFocusChanged() { Call(LiveInput.FocusChanged); }
  void UnderlinesPainted(std::uint32_t elapsed_ms) { Call(LiveInput.Painted, elapsed_ms); }
  bool InputContextMenu(int position, int screen_x, int screen_y) {
    return LiveInput.ContextMenu && LiveInput.ContextMenu(position, screen_x, screen_y);
  }

  void SetView(std::unique_ptr<TView> view);
  // Where the view shows the text now; nothing headless or while it is not shown.
  std::optional<TMemoScreenPlace> ScreenPlace() const;
  void SetFocus() override {
    if (view_) view_->Focus();
  }

 private:
  void Changed() {
    if (view_ && update_count_ == 0) view_->Refresh();
  }
  template <typename Hook, typename... Args>
  static void Call(const Hook& hook, Args... args) {
    if (hook) hook(args...);
  }

  void ChangeText(std::string text, TTextChange how);

  std::string text_;
  TTextChange last_change_ = TTextChange::tcProgram;
  bool word_wrap_ = true;
  TScrollStyle scroll_bars_ = TScrollStyle::ssVertical;
  int sel_start_ = 0;
  int sel_length_ = 0;
  std::vector<TTextMark> marks_;
  int update_count_ = 0;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib
