// The quiet word-count pass: it walks the selection or the whole text with a parsing engine of
// its own, so that a check under way keeps its place, and can count problem words as well.
#include "orto_spell_base.h"
#include "search_wait_cursor.h"
#include "string_parser.h"
#include "window_parser.h"

namespace spell {

// Counts words by stepping a local parsing engine through a parser until it yields an empty word.
// The string and control entry points set up their own parser and go through WordCountOfParser,
// which runs CountWords with checking off. CountWords borrows the main engine's ignore settings
// and hands the saved caret position back at the end.
int TOrtoSpellBase::WordCountOfString(const std::string& text) {
  std::string copy = text;
  TStringParser parser;
  parser.Initialize(copy);
  return WordCountOfParser(parser, scmWholeText);
}

int TOrtoSpellBase::WordCountOfControl(classlib::TEditControl& control, TSpellCheckMode mode) {
  TWinAPIControlParser parser;
  parser.Initialize(control);
  return WordCountOfParser(parser, mode);
}

int TOrtoSpellBase::WordCountOfParser(TControlParser& parser, TSpellCheckMode mode) {
  bool has_errors = false;
  int errors = 0;
  int words = 0;
  CountWords(parser, mode, false, false, has_errors, errors, words);
  return words;
}

void TOrtoSpellBase::CountWords(TControlParser& parser, TSpellCheckMode mode, bool check_words,
                                bool stop_at_first_error, bool& has_errors, int& errors,
                                int& words) {
  words = 0;
  errors = 0;
  has_errors = false;
  // Any other mode returns with both counts at zero and has_errors false.
  if (mode != scmSelection && mode != scmWholeText) return;
  EnsureConfigLoaded();
  int caret_x = 0, caret_y = 0;
  // Read before PrepareCheck, since the walk may move the caret and the position is needed again
  // at the end.
  parser.GetCursorPosition(caret_x, caret_y);
  TMainParsingEngine engine;
  engine.inline_ignore = parsing_engine_->inline_ignore;
  engine.pre_check_ignore = parsing_engine_->pre_check_ignore;
  engine.PrepareCheck(&parser, mode);
  std::string previous;
  TSearchWaitCursor wait(use_hourglass_cursor_);
  for (std::string word = engine.NextWord(parser); !word.empty(); word = engine.NextWord(parser)) {
    ++words;
    wait.Tick();
    if (check_words) {
      if (!WordAcceptable(word)) {
        ++errors;
      } else if (repeated_) {
        if (word == previous && IsRepeatedWord(word, parser)) ++errors;
        previous = word;
      }
      // Words after the first problem stay uncounted here: with the third word bad, words is 3 and
      // errors is 1.
      if (stop_at_first_error && errors > 0) break;
    }
  }
  PlaceCaretAtEnd(parser, caret_x, caret_y);
  wait.Stop();
  has_errors = errors > 0;
}

}  // namespace spell
