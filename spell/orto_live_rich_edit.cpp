// Live spelling of one memo: the line cache, the checks of changed visible lines, automatic
// correction after a separator, and the engine's notifications that clear the marks.
#include "orto_live_rich_edit.h"

#include "memo_lines.h"
#include "orto_spell_base.h"
#include "platform/classlib/rich_memo.h"
#include "string_parser.h"

namespace spell {
namespace {

// The engine's cutter drops a word that the end of the text cuts off; a line's last word is
// whole here.
class IncompleteWordsAllowed {
 public:
  explicit IncompleteWordsAllowed(TMainParsingEngine& engine)
      : engine_(engine), saved_(engine.incomplete_last_word_allowed) {
    engine_.incomplete_last_word_allowed = true;
  }
  // The engine belongs to the spell component, so the flag goes back to what it was, not simply to
  // false, however the scope is left.
  ~IncompleteWordsAllowed() { engine_.incomplete_last_word_allowed = saved_; }
  IncompleteWordsAllowed(const IncompleteWordsAllowed&) = delete;
  IncompleteWordsAllowed& operator=(const IncompleteWordsAllowed&) = delete;

 private:
  TMainParsingEngine& engine_;
  bool saved_;
};

}  // namespace

// Registers under this as the key, and the destructor removes the same key from all three lists,
// as the lambdas would otherwise call a dead object. The spell component and the memo are held by
// reference and must outlive it.
TOrtoLiveRichEdit::TOrtoLiveRichEdit(TOrtoSpellBase& spell, classlib::TRichMemo& memo)
    : spell_(spell), memo_(memo) {
  spell_.config_changed_listeners.Add(this, [this](void*) {
    UpdateWatching();
    if (watching_spelling_) {
      MarkAllDirty();
      Invalidate();
    }
  });
  spell_.ignore_word_listeners.Add(this, [this](void*) { OnIgnoreWordNotified(); });
  // Adding a word or ignoring it everywhere changes the verdict on lines whose text is the same,
  // which the text comparison in CheckLinesOf cannot notice. A replacement changes the text and
  // needs no marking.
  spell_.popup_result_listeners.Add(this, [this](void*) {
    const int result = spell_.popup_result_listeners.result;
    if (watching_spelling_ && (result == spAdd || result == spIgnoreAll)) {
      MarkAllDirty();
      Invalidate();
    }
  });
  UpdateWatching();
}

TOrtoLiveRichEdit::~TOrtoLiveRichEdit() {
  spell_.config_changed_listeners.Remove(this);
  spell_.ignore_word_listeners.Remove(this);
  spell_.popup_result_listeners.Remove(this);
}

void TOrtoLiveRichEdit::SetLiveSpelling(bool on) {
  live_spelling_ = on;
  UpdateWatching();
}

void TOrtoLiveRichEdit::SetLiveCorrect(bool on) {
  live_correct_ = on;
  UpdateWatching();
}

void TOrtoLiveRichEdit::SetFollowConfig(bool on) {
  follow_config_ = on;
  UpdateWatching();
}

void TOrtoLiveRichEdit::SetLiveColor(TColor color) {
  if (color == live_color_) return;
  live_color_ = color;
  Invalidate();
}

// When the configuration is followed, an option can turn a feature off but not on: the memo's own
// switch must be set too. Turning spelling off drops the cache, so old marks do not return when it
// is turned on again.
void TOrtoLiveRichEdit::UpdateWatching() {
  bool spelling = live_spelling_;
  bool correction = live_correct_;
  if (follow_config_) {
    const TSpellOptions options = spell_.Config().GetOptions();
    spelling = spelling && (options & OptionBit(soLiveSpelling)) != 0;
    correction = correction && (options & OptionBit(soLiveCorrect)) != 0;
  }
  if (spelling != watching_spelling_) {
    watching_spelling_ = spelling;
    if (!spelling) lines_.clear();
    Invalidate();
  }
  watching_correction_ = correction;
}

// Lines keep their old errors until CheckLinesOf next reaches them; Errors goes on giving those
// till then.
void TOrtoLiveRichEdit::MarkAllDirty() {
  for (TLineCache& line : lines_) line.dirty = true;
}

// Gives the line's words with columns from 0, the end being the column after the last letter. For
// "ab cde" the parser stands at 3 after "ab", which gives columns 0 to 2; "cde" gives 3 to 6.
std::vector<TOrtoLiveRichEdit::WordAt> TOrtoLiveRichEdit::CutWords(const std::string& line) const {
  std::vector<WordAt> words;
  std::string text = line;
  TStringParser parser;
  parser.Initialize(text);
  TMainParsingEngine& engine = spell_.ParsingEngine();
  IncompleteWordsAllowed whole_words(engine);
  engine.PrepareCheck(&parser, scmWholeText);
  for (std::string word = engine.NextWord(parser); !word.empty();
       word = engine.NextWord(parser)) {
    int x = 0;
    int y = 0;
    parser.GetPosition(x, y);
    // The parser stands on the character after the word; its columns count from 1.
    const int end_column = std::min(x - 1, static_cast<int>(text.size()));
    words.push_back({word, end_column - static_cast<int>(word.size()), end_column});
  }
  return words;
}

int TOrtoLiveRichEdit::CheckLines(int first_line, int last_line, bool focused) {
  if (!watching_spelling_) return 0;
  return CheckLinesOf(TMemoLines(memo_.Text()), first_line, last_line, focused);
}

// Returns how many lines had to be checked. A line is skipped when it is not dirty and its text
// equals the cached copy; after a line is inserted, those below that now differ from the copy at
// their new index are checked anew.
int TOrtoLiveRichEdit::CheckLinesOf(const TMemoLines& memo_lines, int first_line, int last_line,
                                    bool focused) {
  const int line_count = memo_lines.Count();
  if (static_cast<int>(lines_.size()) < line_count) lines_.resize(line_count);
  const int caret = memo_.SelStart();
  // IsWordAccepted reads this: words ignored once count only while the menu offers Ignore.
  use_ignore_context_ = HasPopupOption(MenuOptions, spIgnore);
  int checked = 0;
  for (int line = std::max(first_line, 0); line <= last_line && line < line_count; ++line) {
    TLineCache& cache = lines_[line];
    std::string text = memo_lines.Text(line);
    if (!cache.dirty && cache.text == text) continue;
    ++checked;
    cache.text = std::move(text);
    cache.errors.clear();
    // Cleared before the words are tested, as the loop may set it again.
    cache.dirty = false;
    if (spell_.LineIgnore(cache.text)) continue;
    std::string previous;
    for (const WordAt& word : CutWords(cache.text)) {
      const bool accepted = IsWordAccepted(word.word, previous);
      // Taken before the test, so a misspelled word also serves as the one before the next. As in
      // IgnoreWord, it starts empty on each line.
      previous = word.word;
      if (accepted) continue;
      if (focused && memo_lines.Start(line) + word.end_column == caret) {
        cache.dirty = true;  // being typed: checked again once the caret moves on
        continue;
      }
      cache.errors.push_back({word.first_column, word.end_column});
    }
  }
  // Lines past the end of the text no longer exist.
  if (static_cast<int>(lines_.size()) > line_count) lines_.resize(line_count);
  return checked;
}

std::vector<TLiveError> TOrtoLiveRichEdit::Errors(int first_line, int last_line) const {
  if (!watching_spelling_) return {};
  return ErrorsOf(TMemoLines(memo_.Text()), first_line, last_line);
}

std::vector<TLiveError> TOrtoLiveRichEdit::ErrorsOf(const TMemoLines& memo_lines, int first_line,
                                                    int last_line) const {
  std::vector<TLiveError> errors;
  const int count = std::min(static_cast<int>(lines_.size()), memo_lines.Count());
  for (int line = std::max(first_line, 0); line <= last_line && line < count; ++line) {
    for (const TSpellingError& error : lines_[line].errors) {
      // Columns become memo positions: columns 4 to 9 of a line starting at 20 give start 24,
      // length 5.
      errors.push_back({memo_lines.Start(line) + error.first_column,
                        error.end_column - error.first_column});
    }
  }
  return errors;
}

// A paint asks for both at once: the text is cut into lines a single time.
std::vector<TLiveError> TOrtoLiveRichEdit::CheckAndGetErrors(int first_line, int last_line,
                                                             bool focused) {
  if (!watching_spelling_) return {};
  const TMemoLines memo_lines(memo_.Text());
  CheckLinesOf(memo_lines, first_line, last_line, focused);
  return ErrorsOf(memo_lines, first_line, last_line);
}

void TOrtoLiveRichEdit::KeyTyped(char typed) { last_typed_ = typed; }

bool TOrtoLiveRichEdit::KeyReleased() {
  const char typed = last_typed_;
  if (typed == 0) return false;
  // Cleared first, so releasing another key without typing a character does not correct again.
  last_typed_ = 0;
  return LiveCorrect(typed);
}

bool TOrtoLiveRichEdit::LiveCorrect(char typed) {
  if (!watching_correction_ || typed == 0 || CorrectionTriggers.find(typed) == std::string::npos ||
      memo_.SelLength() != 0) {
    return false;
  }
  const int caret = memo_.SelStart();
  const TMemoLines memo_lines(memo_.Text());
  const int line = memo_lines.LineAt(caret);
  // The separator just typed stands before the caret; the word ends right before it.
  const int separator_column = caret - memo_lines.Start(line) - 1;
  // For "teh " with the caret at 4 the separator column is 3, where "teh" ends. At the start of a
  // line it is -1 and no word matches.
  for (const WordAt& word : CutWords(memo_lines.Text(line))) {
    if (word.end_column != separator_column) continue;
    // The previous word is passed as empty, so a word ignored once counts here only if it was
    // ignored as the first of its line.
    if (IsWordAccepted(word.word, "") && !spell_.UseAutoCorrectFirst()) return false;
    std::string replacement;
    if (!spell_.FindReplacement(word.word, replacement)) return false;
    spell_.DoBeforeChange();
    std::string text = memo_.Text();
    const int start = memo_lines.Start(line) + word.first_column;
    text.replace(static_cast<std::size_t>(start), word.word.size(), replacement);
    // Drawing waits until the caret is back after the separator.
    memo_.BeginUpdate();
    memo_.SetText(std::move(text));
    // The caret moves by the change in length: "dont " with the caret at 5 becomes "don't " with
    // it at 6.
    memo_.SetSelStart(caret + static_cast<int>(replacement.size()) -
                      static_cast<int>(word.word.size()));
    memo_.SetSelLength(0);
    memo_.EndUpdate();
    return true;
  }
  return false;
}

}  // namespace spell
