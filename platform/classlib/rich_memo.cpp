/*
 * Changes a memo's text, selection and marks and tells its view. The three are kept in step: a new
 * text clears the marks and the selection, whose positions belonged to the old one, and later
 * positions are clamped to the current length. Changes end in a refresh request, which an open
 * update batch holds back.
 */
#include "platform/classlib/rich_memo.h"

#include <algorithm>

#include "platform/os/code_page.h"

namespace classlib {
namespace {

unsigned char Folded(char c) { return os::Cp1252ToLower(static_cast<unsigned char>(c)); }

}  // namespace

void TRichMemo::ChangeText(std::string text, TTextChange how) {
  // Compared before the move empties text. Setting an equal text still clears marks and selection
  // but does not run OnChange.
  const bool changed = text != text_;
  if (changed) last_change_ = how;
  text_ = std::move(text);
  marks_.clear();
  sel_start_ = 0;
  sel_length_ = 0;
  // Runs after the reset, so marks that a handler adds for the new text are kept.
  if (changed && OnChange) OnChange(*this);
  Changed();
}

// Clears the length too, so a selection is set start first, then length.
void TRichMemo::SetSelStart(int start) {
  sel_start_ = std::clamp(start, 0, TextLength());
  sel_length_ = 0;
  Changed();
}

void TRichMemo::SetSelLength(int length) {
  sel_length_ = std::clamp(length, 0, TextLength() - sel_start_);
  Changed();
}

int TRichMemo::FindText(const std::string& what, int start, int length) const {
  if (what.empty() || start < 0) return -1;
  const int end = std::min(TextLength(), start + std::max(0, length));
  const int wanted = static_cast<int>(what.size());
  // The whole match must lie before end: searching "abcabc" for "BC" from 2 finds 4 with length 4
  // and nothing with length 3.
  for (int at = start; at + wanted <= end; ++at) {
    int i = 0;
    while (i < wanted && Folded(text_[static_cast<std::size_t>(at + i)]) ==
                             Folded(what[static_cast<std::size_t>(i)])) {
      ++i;
    }
    if (i == wanted) return at;
  }
  return -1;
}

void TRichMemo::FormatRange(int start, int length, TColor text_color, TColor back_color,
                            TFontStyles style) {
  start = std::clamp(start, 0, TextLength());
  length = std::clamp(length, 0, TextLength() - start);
  if (length == 0) return;
  if (text_color == FontColor && back_color == Color && style == 0) {
    // Cuts the range out of every mark it touches.
    const int end = start + length;
    // Cutting 4 to 6 out of a mark from 2 to 10 leaves 2 to 4 and 6 to 10. The pieces keep the
    // mark's place in the list, and with it the drawing order.
    std::vector<TTextMark> kept;
    for (const TTextMark& mark : marks_) {
      const int mark_end = mark.Start + mark.Length;
      if (mark_end <= start || mark.Start >= end) {
        kept.push_back(mark);
        continue;
      }
      if (mark.Start < start) {
        TTextMark before = mark;
        before.Length = start - mark.Start;
        kept.push_back(before);
      }
      if (mark_end > end) {
        TTextMark after = mark;
        after.Start = end;
        after.Length = mark_end - end;
        kept.push_back(after);
      }
    }
    marks_ = std::move(kept);
  } else {
    marks_.push_back({start, length, text_color, back_color, style});
  }
  Changed();
}

void TRichMemo::SetView(std::unique_ptr<TView> view) {
  view_ = std::move(view);
  if (view_) view_->Refresh();
}

std::optional<TMemoScreenPlace> TRichMemo::ScreenPlace() const {
  const auto* view = dynamic_cast<const TRichMemoScreenView*>(view_.get());
  return view != nullptr ? view->ScreenPlace() : std::nullopt;
}

}  // namespace classlib
