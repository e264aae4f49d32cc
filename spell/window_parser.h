// A control parser over an edit control, of this program or another, through the standard
// edit behaviours of its model. It reads one line at a time into a fixed buffer (every line,
// the last one too, ends in CR LF inside the parser) and fetches a line again only when the
// position leaves it or after its own replacement. X is the 0-based column, Y the 0-based line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "control_parser.h"

namespace classlib {
class TEditControl;
}

namespace spell {

// A parser that can name the control object it works on.
class TControlParser2 : public TControlParser {
 public:
  // The control, or none.
  virtual classlib::TEditControl* GetControl() = 0;
};

class TWinAPIControlParser : public TControlParser2 {
 public:
  // Kinds of control, by class name and probe.
  static constexpr std::uint8_t kPlainEdit = 0;
  static constexpr std::uint8_t kRichEdit1 = 1;
  static constexpr std::uint8_t kRichEdit2 = 2;
  // Characters of a line the buffer takes; longer lines are seen cut.
  static constexpr int kLineCapacity = 16374;

  // Remembers the control and attaches to its window.
  void Initialize(classlib::TEditControl& control);
  // Attaches to a window: positions reset; a window without lines is read through its first
  // child that has some.
  void Attach(classlib::TEditControl* window);

  char GetChar() override;
  std::string GetLineText() override;
  bool MoveNext() override;
  bool MovePrevious() override;
  void SetPosition(int x, int y, std::uint8_t kind) override;
  void GetPosition(int& x, int& y) override;
  void SelectWord(int length) override;
  void ReplaceWord(const std::string& text) override;
  void IgnoreWord() override;
  void CenterSelection() override;
  void GetCursorPosition(int& x, int& y) override;
  void GetSelection(int& start_x, int& start_y, int& end_x, int& end_y) override;
  TParserRect GetControlScreenRect() override;
  TParserRect GetSelectionScreenRect() override;
  void UndoLast(int, int, int) override {}
  classlib::TEditControl* GetControl() override { return control_; }

  // Brings line Y into the buffer as needed; false at the start or end of the text, or past
  // the end limit.
  virtual bool LoadLine();
  // The client coordinates of a character; (0, 0) where the control has none.
  virtual void PosFromChar(int index, int& x, int& y);

  std::uint8_t Kind() const { return kind_; }
  classlib::TEditControl* Window() const { return window_; }

 private:
  int LineHeight() const;

  classlib::TEditControl* control_ = nullptr;
  classlib::TEditControl* window_ = nullptr;
  std::uint8_t kind_ = kPlainEdit;
  int end_column_ = 0;
  int end_line_ = 0;
  bool end_limit_ = false;
  int x_ = 0;
  int y_ = 0;
  std::string line_;  // the buffered line and its CR LF
  int buffered_line_ = -1;
  int buffered_length_ = 0;
  int line_count_ = 0;
  bool stale_ = true;
  int selection_start_ = 0;
  int selection_length_ = 0;
};

}  // namespace spell
