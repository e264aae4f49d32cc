/*
 * Walks the text of an edit control one character at a time and selects, replaces or scrolls to
 * words in it. MoveNext and MovePrevious step the column and leave LoadLine to carry it across
 * line ends and refill the buffer; GetChar and GetLineText go through LoadLine too, so a read can
 * also shift the position. Once the position stands just past a word, SelectWord steps back to its
 * start, and ReplaceWord or IgnoreWord then steps forward over it. Without an attached window the
 * reads fail.
 */
#include "window_parser.h"

#include "ansi_text.h"
#include "platform/classlib/edit_control.h"

namespace spell {

void TWinAPIControlParser::Initialize(classlib::TEditControl& control) {
  control_ = &control;
  Attach(&control);
}

void TWinAPIControlParser::Attach(classlib::TEditControl* window) {
  window_ = window;
  end_limit_ = false;
  x_ = y_ = 0;
  stale_ = true;
  buffered_length_ = 0;
  buffered_line_ = -1;
  line_.clear();
  selection_start_ = selection_length_ = 0;
  line_count_ = window_ ? window_->LineCount() : 0;
  if (window_ && line_count_ == 0) {
    for (classlib::TEditControl* child : window_->Children()) {
      if (child && child->LineCount() > 0) {
        window_ = child;
        line_count_ = child->LineCount();
        break;
      }
    }
  }
  kind_ = kPlainEdit;
  if (!window_) return;
  const std::string class_name = AnsiLower(window_->ClassName().substr(0, 1024));
  // The longer name is tested first because "richedit" is also found in it: "RichEdit20W" must
  // give kRichEdit2. The class name is that of the child when the search above moved to one.
  if (class_name.find("richedit2") != std::string::npos) {
    kind_ = kRichEdit2;
  } else if (class_name.find("richedit") != std::string::npos ||
             class_name.find("syntaxmemo") != std::string::npos ||
             class_name.find("lmdmemo") != std::string::npos || window_->AnswersRichEditProbe()) {
    kind_ = kRichEdit1;
  }
}

bool TWinAPIControlParser::LoadLine() {
  if (!window_) return false;
  bool result = true;
  // The buffered length says where the line ends only while the buffer holds line Y, so a stale
  // position skips this wrapping.
  if (y_ == buffered_line_ && !stale_) {
    if (x_ >= buffered_length_) {
      ++y_;
      x_ = 0;
    } else if (x_ < 0) {
      if (y_ == 0) {
        x_ = 0;
        return false;  // the start of the text
      }
      --y_;
      // The length of the line above is not known until it is fetched; -1 stands for its last
      // column and is resolved after the load.
      x_ = -1;  // the end of that line
    }
  }
  if (y_ != buffered_line_ || stale_) {
    result = y_ < line_count_;
    if (result) {
      stale_ = false;
      line_ = window_->GetLine(y_, kLineCapacity) + "\r\n";
      buffered_length_ = static_cast<int>(line_.size());
      buffered_line_ = y_;
      line_count_ = window_->LineCount();
    }
  }
  // With "ab" buffered as four characters, -1 becomes 3, the LF, so walking backwards meets the
  // line end first.
  if (x_ <= -1) x_ = buffered_length_ - 1;
  // The end column itself still passes: with a limit of 20 on the end line, column 21 is the first
  // refused.
  if (end_limit_ && x_ > end_column_ && y_ >= end_line_) result = false;
  return result;
}

char TWinAPIControlParser::GetChar() {
  if (!LoadLine() || x_ < 0 || x_ >= buffered_length_) return '\0';
  return line_[static_cast<std::size_t>(x_)];
}

std::string TWinAPIControlParser::GetLineText() { return LoadLine() ? line_ : std::string(); }

bool TWinAPIControlParser::MoveNext() {
  ++x_;
  return LoadLine();
}

bool TWinAPIControlParser::MovePrevious() {
  --x_;
  return LoadLine();
}

void TWinAPIControlParser::SetPosition(int x, int y, std::uint8_t kind) {
  if (kind == kMovePosition) {
    x_ = x;
    y_ = y;
    // Forces a fetch even on the same line, and lets X be -1 for the end of line Y.
    stale_ = true;
  } else if (kind == kSetEndLimit) {
    end_limit_ = true;
    end_column_ = x;
    end_line_ = y;
  }
}

void TWinAPIControlParser::GetPosition(int& x, int& y) {
  x = x_;
  y = y_;
}

void TWinAPIControlParser::SelectWord(int length) {
  // The position must be just past the word, on the same line. With X 12, length 5 and a line
  // starting at index 100, X becomes 7 and the selection 107 to 112.
  x_ -= length;
  if (!window_) return;
  selection_start_ = window_->LineIndex(y_) + x_;
  selection_length_ = length;
  window_->SetSel(selection_start_, selection_start_ + length);
}

void TWinAPIControlParser::ReplaceWord(const std::string& text) {
  if (!window_) return;
  window_->SetSel(selection_start_, selection_start_ + selection_length_);
  // The limit moves with the text after it: 7 characters in place of 5 turn end column 20 into 22.
  // The old length is measured before ReplaceSel changes the selection.
  if (end_limit_ && y_ == end_line_) {
    int start = 0, end = 0;
    window_->GetSel(start, end);
    end_column_ += static_cast<int>(text.size()) - (end - start);
  }
  window_->ReplaceSel(text, false);
  // SelectWord left X at the start of the word, so this puts it just past the new text, which is
  // not read again.
  x_ += static_cast<int>(text.size());
  stale_ = true;
}

void TWinAPIControlParser::IgnoreWord() {
  if (!window_) return;
  int start = 0, end = 0;
  window_->GetSel(start, end);
  x_ += end - start;
}

// Callers check the window first; there is no check here.
int TWinAPIControlParser::LineHeight() const {
  const classlib::TTextMetric metric = window_->TextMetric();
  return metric.height + metric.external_leading;
}

void TWinAPIControlParser::CenterSelection() {
  if (!window_) return;
  const int line_height = LineHeight();
  const classlib::TRectangle client = window_->ClientRect();
  const int visible = line_height > 0 ? (client.bottom - client.top) / line_height : 0;
  window_->LineScroll(y_ - (window_->FirstVisibleLine() + visible / 2));
  int start = 0, end = 0;
  window_->GetSel(start, end);
  // The caret is brought into view at both ends in turn, then the selection is restored.
  window_->SetSel(start, start);
  window_->ScrollCaret();
  window_->SetSel(end, end);
  window_->ScrollCaret();
  window_->SetSel(start, end);
}

void TWinAPIControlParser::GetCursorPosition(int& x, int& y) {
  int start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  GetSelection(start_x, start_y, end_x, end_y);
  x = start_x;
  y = start_y;
}

void TWinAPIControlParser::GetSelection(int& start_x, int& start_y, int& end_x, int& end_y) {
  start_x = start_y = end_x = end_y = 0;
  if (!window_) return;
  int start = 0, end = 0;
  window_->GetSel(start, end);
  start_y = window_->LineFromChar(start);
  start_x = start - window_->LineIndex(start_y);
  end_y = window_->LineFromChar(end);
  end_x = end - window_->LineIndex(end_y);
}

void TWinAPIControlParser::PosFromChar(int index, int& x, int& y) {
  x = y = 0;
  if (!window_) return;
  if (const std::optional<classlib::TPoint> point = window_->PosFromChar(index)) {
    x = point->x;
    y = point->y;
  }
}

// A control with no known place on the screen has no screen rectangles: a dialog is not
// placed by them.
TParserRect TWinAPIControlParser::GetControlScreenRect() {
  if (!window_ || !window_->HasScreenOrigin()) return {};
  const classlib::TPoint origin = window_->ClientToScreen({0, 0});
  return {origin.x, origin.y, origin.x + window_->WindowWidth(), origin.y + window_->WindowHeight()};
}

TParserRect TWinAPIControlParser::GetSelectionScreenRect() {
  if (!window_ || !window_->HasScreenOrigin()) return {};
  int start = 0, end = 0;
  window_->GetSel(start, end);
  classlib::TPoint first, last;
  PosFromChar(start, first.x, first.y);
  PosFromChar(end, last.x, last.y);
  const classlib::TPoint top_left = window_->ClientToScreen(first);
  TParserRect rect{top_left.x, top_left.y, window_->ClientToScreen(last).x,
                   top_left.y + LineHeight()};
  // The top of the line below may lie lower than one text height, so the rectangle is stretched to
  // it. The parser's own line is used, and -1 means that no line follows.
  const int next_line = window_->LineIndex(y_ + 1);
  if (next_line != -1) {
    classlib::TPoint below;
    PosFromChar(next_line, below.x, below.y);
    const int below_y = window_->ClientToScreen(below).y;
    if (below_y > rect.bottom) rect.bottom = below_y;
  }
  return rect;
}

}  // namespace spell
