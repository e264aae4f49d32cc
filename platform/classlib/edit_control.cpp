/*
 * Keeps the text as one string and finds its lines anew from the CR LF pairs at each query, so
 * there is no line table to keep in step with edits, but each query scans the text. SetText and
 * SetSel keep the selection ordered and inside the text, which ReplaceSel relies on. Positions and
 * scrolling are worked out from line numbers and the font metrics.
 */
#include "edit_control.h"

#include <algorithm>

namespace classlib {

void TEditControl::SetText(std::string text) {
  text_ = std::move(text);
  selection_start_ = Clamp(selection_start_);
  selection_end_ = Clamp(selection_end_);
  // LineCount is 0 when the edit messages are not answered; the inner max then keeps the limit at
  // 0 instead of -1.
  first_visible_line_ = std::min(first_visible_line_, std::max(0, LineCount() - 1));
}

int TEditControl::Clamp(int index) const {
  return std::clamp(index, 0, static_cast<int>(text_.size()));
}

std::vector<int> TEditControl::LineStarts() const {
  std::vector<int> starts = {0};
  // Only the full pair splits, not a lone CR or LF. "a\r\nb" gives starts 0 and 3, and a pair at
  // the very end adds an empty last line.
  for (std::size_t at = text_.find("\r\n"); at != std::string::npos; at = text_.find("\r\n", at + 2)) {
    starts.push_back(static_cast<int>(at + 2));
  }
  return starts;
}

int TEditControl::LineCount() const {
  return answers_edit_ ? static_cast<int>(LineStarts().size()) : 0;
}

int TEditControl::LineIndex(int line) const {
  if (!answers_edit_ || line < 0) return -1;
  const std::vector<int> starts = LineStarts();
  return line < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line)] : -1;
}

int TEditControl::LineFromChar(int index) const {
  if (!answers_edit_) return 0;
  const std::vector<int> starts = LineStarts();
  const auto after = std::upper_bound(starts.begin(), starts.end(), Clamp(index));
  return static_cast<int>(after - starts.begin()) - 1;
}

std::string TEditControl::GetLine(int line, int capacity) const {
  const int start = LineIndex(line);
  if (start < 0 || capacity <= 0) return {};
  const std::size_t end = text_.find("\r\n", static_cast<std::size_t>(start));
  const std::size_t length = (end == std::string::npos ? text_.size() : end) - static_cast<std::size_t>(start);
  return text_.substr(static_cast<std::size_t>(start), std::min(length, static_cast<std::size_t>(capacity)));
}

void TEditControl::SetSel(int start, int end) {
  selection_start_ = Clamp(start);
  selection_end_ = end < 0 ? static_cast<int>(text_.size()) : Clamp(end);
  // Ends given in reverse are put in order: 5 and 2 in a longer text select from 2 to 5.
  if (selection_end_ < selection_start_) std::swap(selection_start_, selection_end_);
}

void TEditControl::GetSel(int& start, int& end) const {
  start = selection_start_;
  end = selection_end_;
}

void TEditControl::ReplaceSel(const std::string& text, bool can_undo) {
  text_.replace(static_cast<std::size_t>(selection_start_),
                static_cast<std::size_t>(selection_end_ - selection_start_), text);
  // Replacing 2 to 5 with four characters leaves both ends at 6, just after the new text.
  selection_start_ = selection_end_ = selection_start_ + static_cast<int>(text.size());
  can_undo_ = can_undo;
}

std::optional<TPoint> TEditControl::PosFromChar(int index) const {
  // An index equal to the text's size is accepted and gives the place just after the last
  // character.
  if (!answers_edit_ || index < 0 || index > static_cast<int>(text_.size())) return std::nullopt;
  const int line = LineFromChar(index);
  return TPoint{(index - LineIndex(line)) * metric_.average_char_width,
                (line - first_visible_line_) * (metric_.height + metric_.external_leading)};
}

void TEditControl::LineScroll(int lines) {
  first_visible_line_ = std::clamp(first_visible_line_ + lines, 0, std::max(0, LineCount() - 1));
}

void TEditControl::ScrollCaret() {
  // The lower limit of 1 avoids a division by zero when the metrics are zero.
  const int line_height = std::max(1, metric_.height + metric_.external_leading);
  const int visible = std::max(1, client_height_ / line_height);
  const int caret_line = LineFromChar(selection_end_);
  if (caret_line < first_visible_line_) first_visible_line_ = caret_line;
  if (caret_line >= first_visible_line_ + visible) first_visible_line_ = caret_line - visible + 1;
}

void TEditControl::SetClientSize(int width, int height) {
  client_width_ = std::max(0, width);
  client_height_ = std::max(0, height);
}

TPoint TEditControl::ClientToScreen(TPoint point) const {
  const TPoint origin = client_origin_.value_or(TPoint{});
  return {point.x + origin.x, point.y + origin.y};
}

}  // namespace classlib
