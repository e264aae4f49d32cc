// The model of an edit control as other code sees it through the standard edit behaviours:
// the text in lines ending in CR LF, the selection and its replacement, line index and the line
// of a character, character positions, scrolling, the window's class name and size, its font
// metrics, and its child windows. Views bind to it; the spelling parser reads and edits
// through it. Characters are laid out on a fixed grid of the font's average width and line
// height. GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace classlib {

struct TPoint {
  int x = 0;
  int y = 0;
};

struct TRectangle {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct TTextMetric {
  int height = 16;
  int external_leading = 0;
  int average_char_width = 8;
};

class TEditControl {
 public:
  explicit TEditControl(std::string class_name = "Edit") : class_name_(std::move(class_name)) {}
  TEditControl(const TEditControl&) = delete;
  TEditControl& operator=(const TEditControl&) = delete;

  // The text; the selection is kept within it.
  void SetText(std::string text);
  const std::string& Text() const { return text_; }

  // Whether the window answers the edit messages; one that does not has no lines.
  void SetAnswersEditMessages(bool answers) { answers_edit_ = answers; }
  // Lines split at CR LF; an empty text has one line; 0 for a window that is no edit control.
  int LineCount() const;
  // The index of a line's first character; -1 for a line that does not exist.
  int LineIndex(int line) const;
  // The line that holds a character (an index past the end gives the last line).
  int LineFromChar(int index) const;
  // The line's characters without its CR LF, at most `capacity` of them.
  std::string GetLine(int line, int capacity) const;

  // The selection runs from start to end; -1 as end selects to the end of the text.
  void SetSel(int start, int end);
  void GetSel(int& start, int& end) const;
  // Puts the text in place of the selection and collapses the selection after it.
  void ReplaceSel(const std::string& text, bool can_undo);
  bool CanUndo() const { return can_undo_; }

  // The client position of a character; nothing past the end of the text.
  std::optional<TPoint> PosFromChar(int index) const;
  // Scrolls by lines, kept between the first line and the last.
  void LineScroll(int lines);
  int FirstVisibleLine() const { return first_visible_line_; }
  // Scrolls so that the line of the selection's end is visible.
  void ScrollCaret();

  const std::string& ClassName() const { return class_name_; }
  // Whether the window answers the rich edit selection probe.
  void SetAnswersRichEditProbe(bool answers) { answers_rich_edit_probe_ = answers; }
  bool AnswersRichEditProbe() const { return answers_rich_edit_probe_; }

  void SetClientSize(int width, int height);
  TRectangle ClientRect() const { return {0, 0, client_width_, client_height_}; }
  // The window's size: the client area and a border of kBorder pixels on each side.
  int WindowWidth() const { return client_width_ + 2 * kBorder; }
  int WindowHeight() const { return client_height_ + 2 * kBorder; }
  void SetClientOriginOnScreen(TPoint origin) { client_origin_ = origin; }
  // Whether anyone said where the control lies on the screen; without it, screen points are
  // relative to the screen's corner and say nothing of where the user sees the control.
  bool HasScreenOrigin() const { return client_origin_.has_value(); }
  TPoint ClientToScreen(TPoint point) const;

  void SetTextMetric(TTextMetric metric) { metric_ = metric; }
  TTextMetric TextMetric() const { return metric_; }

  // Child windows in order; the parent does not own them.
  void AddChild(TEditControl* child) { children_.push_back(child); }
  const std::vector<TEditControl*>& Children() const { return children_; }

  static constexpr int kBorder = 2;

 private:
  std::vector<int> LineStarts() const;
  int Clamp(int index) const;

  std::string class_name_;
  std::string text_;
  bool answers_edit_ = true;
  bool answers_rich_edit_probe_ = false;
  int selection_start_ = 0;
  int selection_end_ = 0;
  bool can_undo_ = false;
  int first_visible_line_ = 0;
  int client_width_ = 400;
  int client_height_ = 160;
  std::optional<TPoint> client_origin_;
  TTextMetric metric_;
  std::vector<TEditControl*> children_;
};

}  // namespace classlib
