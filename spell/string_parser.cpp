/*
 * Walks and edits a caller's string through a 1-based position, x_. A word is replaced by moving
 * just past its end, calling SelectWord with its length, which steps back to its start, and then
 * ReplaceWord or IgnoreWord, which both move past it again.
 */
#include "string_parser.h"

#include <algorithm>

namespace spell {

void TStringParser::Initialize(std::string& source) {
  source_ = &source;
  end_limit_ = false;
  end_column_ = 0;
  x_ = 1;
  selected_length_ = 0;
}

char TStringParser::GetChar() {
  return x_ >= 1 && x_ <= Length() ? (*source_)[static_cast<std::size_t>(x_ - 1)] : '\0';
}

std::string TStringParser::GetLineText() { return source_ ? *source_ : std::string(); }

// The position advances even when the answer is false. With an end limit of 4, the step from 3 to
// 4 succeeds and the next one fails but leaves x_ at 5.
bool TStringParser::MoveNext() {
  const bool moved = x_ <= Length() && (!end_limit_ || x_ + 1 <= end_column_);
  ++x_;
  return moved;
}

bool TStringParser::MovePrevious() {
  if (x_ <= 1) return false;
  --x_;
  return true;
}

void TStringParser::SetPosition(int x, int /*y*/, std::uint8_t kind) {
  if (kind == kMovePosition) {
    x_ = std::max(1, x);
  } else if (kind == kSetEndLimit) {
    end_limit_ = true;
    end_column_ = x;
  }
}

void TStringParser::GetPosition(int& x, int& y) {
  x = x_;
  y = 0;
}

void TStringParser::SelectWord(int length) {
  selected_length_ = length;
  x_ = std::max(1, x_ - length);
}

void TStringParser::ReplaceWord(const std::string& text) {
  if (!source_) return;
  // In "teh cat" with "teh" selected and a limit of 8, putting in "there" moves the limit to 10
  // and x_ from 1 to 6.
  const int new_length = static_cast<int>(text.size());
  // A limit beyond the text (the smart check's "to the very end") stays where it is.
  if (end_limit_ && end_column_ <= Length() + 1) end_column_ += new_length - selected_length_;
  // Clamped because x_ can lie past the end, where std::string::replace would throw.
  const auto at = std::min(static_cast<std::size_t>(x_ - 1), source_->size());
  source_->replace(at, static_cast<std::size_t>(std::max(0, selected_length_)), text);
  x_ += new_length;
}

void TStringParser::IgnoreWord() { x_ += selected_length_; }

void TStringParser::GetCursorPosition(int& x, int& y) {
  x = x_;
  y = 0;
}

void TStringParser::GetSelection(int& start_x, int& start_y, int& end_x, int& end_y) {
  start_x = end_x = x_;
  start_y = end_y = 0;
}

}  // namespace spell
