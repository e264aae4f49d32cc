#include "memo_check_copy.h"

#include <optional>

#include "platform/classlib/rich_memo.h"

namespace spell {

TMemoCheckCopy::TMemoCheckCopy(TOrtoSpellBase& spell, classlib::TRichMemo& memo,
                               classlib::TEditControl& copy)
    : spell_(spell),
      memo_(memo),
      copy_(copy),
      prompt_(spell.OnPromptWord),
      replace_(spell.OnParserReplaceWord),
      synchronous_(spell.SynchronousCheck()) {
  spell_.OnPromptWord = [this](TControlParser* sender, const std::string& word, bool repeated) {
    ShowCopy();
    if (prompt_) prompt_(sender, word, repeated);
  };
  spell_.OnParserReplaceWord = [this](bool before, const std::string& text, int state) {
    if (!before) ShowCopy();
    if (replace_) replace_(before, text, state);
  };
  // The copy's changes come back only once the check has ended.
  spell_.SetSynchronousCheck(true);
  copy_.SetText(memo_.Text());
  copy_.SetSel(memo_.SelStart(), memo_.SelStart() + memo_.SelLength());
  PlaceCopy();
}

TMemoCheckCopy::~TMemoCheckCopy() {
  spell_.OnPromptWord = std::move(prompt_);
  spell_.OnParserReplaceWord = std::move(replace_);
  spell_.SetSynchronousCheck(synchronous_);
}

void TMemoCheckCopy::CheckSmart() {
  spell_.CheckWindowControl(copy_, scmSmart);
  TakeBack();
}

void TMemoCheckCopy::CheckSelection() {
  spell_.CheckWindowSelection(copy_);
  TakeBack();
}

// The copy lies where the memo shows its text, so that the dialog is placed by the word the
// user sees; a memo not on the screen leaves the copy where it was.
void TMemoCheckCopy::PlaceCopy() {
  const std::optional<classlib::TMemoScreenPlace> place = memo_.ScreenPlace();
  if (!place) return;
  copy_.SetClientOriginOnScreen({place->Left, place->Top});
  copy_.SetClientSize(place->Width, place->Height);
  copy_.SetTextMetric({place->LineHeight, 0, place->AverageCharWidth});
  copy_.LineScroll(place->FirstVisibleLine - copy_.FirstVisibleLine());
}

void TMemoCheckCopy::ShowCopy() {
  TakeBack();
  int start = 0;
  int end = 0;
  copy_.GetSel(start, end);
  memo_.SetSelStart(start);
  memo_.SetSelLength(end - start);
}

void TMemoCheckCopy::TakeBack() {
  if (copy_.Text() != memo_.Text()) memo_.SetText(copy_.Text());
}

}  // namespace spell
