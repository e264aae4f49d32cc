// The check: the entries over a string, an edit control or a parser, the smart check (the
// selection or the text from the caret first, then the rest), sequences of passes that share
// one word count and one dialog, the loop that walks the words to the next problem word, and
// the end of a check.
//
// States: idle (no parser) -> searching (CheckNextWord) -> waiting at a problem word (a dialog
// command searches on) -> idle again through CompleteCheck. Inside a sequence the end message,
// the dialog's closing and the release of the dictionaries wait for the sequence's end.
#include <climits>

#include "orto_spell_base.h"
#include "platform/classlib/message_loop.h"
#include "search_wait_cursor.h"
#include "string_parser.h"
#include "window_parser.h"

namespace spell {
namespace {

constexpr int kOptimizeAfterWords = 100;

std::unique_ptr<TWinAPIControlParser> ParserOver(classlib::TEditControl* window, bool bind) {
  auto parser = std::make_unique<TWinAPIControlParser>();
  if (bind && window) {
    parser->Initialize(*window);
  } else {
    parser->Attach(window);
  }
  return parser;
}

}  // namespace

void TOrtoSpellBase::CheckString(std::string& text) {
  auto parser = std::make_unique<TStringParser>();
  parser->Initialize(text);
  CheckParser(std::move(parser), scmWholeText);
}

void TOrtoSpellBase::CheckWindowControl(classlib::TEditControl& control, TSpellCheckMode mode) {
  CheckParser(ParserOver(&control, true), mode);
}

void TOrtoSpellBase::CheckWindowHandle(classlib::TEditControl* window, TSpellCheckMode mode) {
  CheckParser(ParserOver(window, false), mode);
}

void TOrtoSpellBase::CheckWindowSelection(classlib::TEditControl& control) {
  // The settings of a selection check, put back on every way out (an error of the check
  // included): a failed check must not leave the user's end message and placement changed.
  class SelectionSettings {
   public:
    explicit SelectionSettings(TOrtoSpellBase& spell)
        : spell_(spell),
          end_message_(spell.end_message_),
          initial_pos_(spell.dialog_initial_pos_),
          incomplete_allowed_(spell.parsing_engine_->incomplete_last_word_allowed) {
      spell_.end_message_ = emNever;
      spell_.dialog_initial_pos_ = ipUnderSelection;
      spell_.parsing_engine_->incomplete_last_word_allowed = true;
    }
    ~SelectionSettings() {
      spell_.end_message_ = end_message_;
      spell_.dialog_initial_pos_ = initial_pos_;
      spell_.parsing_engine_->incomplete_last_word_allowed = incomplete_allowed_;
    }
    SelectionSettings(const SelectionSettings&) = delete;
    SelectionSettings& operator=(const SelectionSettings&) = delete;

   private:
    TOrtoSpellBase& spell_;
    TSpellEndMessage end_message_;
    TSpellDialogInitialPos initial_pos_;
    bool incomplete_allowed_;
  } settings(*this);
  CheckParser(ParserOver(&control, true), scmSelection);
}

void TOrtoSpellBase::CheckParser(std::unique_ptr<TControlParser> parser, TSpellCheckMode mode) {
  if (!parser) return;
  TControlParser& borrowed = *parser;
  StartCheck(borrowed, std::move(parser), mode);
}

void TOrtoSpellBase::CheckParser(TControlParser& parser, TSpellCheckMode mode) {
  StartCheck(parser, nullptr, mode);
}

void TOrtoSpellBase::StartCheck(TControlParser& parser, std::unique_ptr<TControlParser> owner,
                                TSpellCheckMode mode) {
  // A check asked for while one runs, or inside a canceled sequence, is dropped (and the
  // parser with it).
  if (check_running_ || (sequence_depth_ > 0 && canceled_)) return;
  if (mode == scmSmart) {
    CheckSmart(parser);
    return;
  }
  before_change_fired_ = false;
  canceled_ = false;
  check_running_ = true;
  EnsureConfigLoaded();
  parser_ = &parser;
  parser_owner_ = std::move(owner);
  parser.GetCursorPosition(start_x_, start_y_);
  previous_word_.clear();
  current_word_.clear();
  current_repeated_ = false;
  parsing_engine_->PrepareCheck(&parser, mode);
  ClearUndo();
  if (sequence_depth_ == 0) {
    words_checked_ = 0;
    optimize_countdown_ = kOptimizeAfterWords;
    dialog_was_shown_ = false;
  }
  try {
    if (dialog_show_immediate_) ShowSpellDialog();
    OptimizeDictionaries();
    CheckNextWord();
    if (synchronous_check_ && check_running_) {
      WaitForCheckEnd();
      // A wait that ended early leaves no check behind that nobody answers.
      if (check_running_ && parser_ == &parser) Cancel();
    }
  } catch (...) {
    // The error goes to the caller; the engine must not stay busy with a check nobody runs.
    if (parser_ == &parser) AbandonCheck();
    throw;
  }
}

void TOrtoSpellBase::WaitForCheckEnd() {
  classlib::MessageLoop& loop = classlib::MainLoop();
  while (check_running_ && !loop.Terminated()) loop.HandleMessage();
}

void TOrtoSpellBase::AbandonCheck() {
  parser_ = nullptr;
  parser_owner_.reset();
  ClearUndo();
  check_running_ = false;
}

void TOrtoSpellBase::CheckSmart(TControlParser& parser) {
  const bool synchronous = synchronous_check_;
  synchronous_check_ = true;
  StartSequence();
  try {
    CheckSmartPasses(parser);
  } catch (...) {
    // The error goes to the caller; the broken-off sequence ends as a canceled one.
    canceled_ = true;
    StopSequence();
    synchronous_check_ = synchronous;
    throw;
  }
  StopSequence();
  synchronous_check_ = synchronous;
}

void TOrtoSpellBase::CheckSmartPasses(TControlParser& parser) {
  int start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  parser.GetSelection(start_x, start_y, end_x, end_y);
  if (start_x == end_x && start_y == end_y) {
    CheckParser(parser, scmFromCursor);
    parser.SetPosition(0, 0, kMovePosition);
    parser.SetPosition(start_x, start_y, kSetEndLimit);
    CheckParser(parser, scmContinue);
  } else {
    CheckParser(parser, scmSelection);
    if (!canceled_) {
      // Without a host nobody can answer: the rest is checked, as a smart check means to.
      const bool go_on = !dialog_host_ || dialog_host_->AskYesNo(GetString(lsEndSelectionMessage),
                                                                 GetString(lsSpelling));
      if (go_on) {
        parser.SetPosition(end_x, end_y, kMovePosition);
        parser.SetPosition(INT_MAX, INT_MAX, kSetEndLimit);
        CheckParser(parser, scmContinue);
        parser.SetPosition(0, 0, kMovePosition);
        parser.SetPosition(start_x, start_y, kSetEndLimit);
        CheckParser(parser, scmContinue);
      } else {
        canceled_ = true;
      }
    }
  }
}

void TOrtoSpellBase::StartSequence() {
  if (sequence_depth_ == 0) {
    words_checked_ = 0;
    optimize_countdown_ = kOptimizeAfterWords;
    dialog_was_shown_ = false;
    saved_close_dialog_at_end_ = close_dialog_at_end_;
    saved_keep_dictionaries_active_ = keep_dictionaries_active_;
    close_dialog_at_end_ = false;
    SetKeepDictionariesActive(true);
  }
  canceled_ = false;
  ++sequence_depth_;
}

void TOrtoSpellBase::StopSequence() {
  if (sequence_depth_ == 0) return;
  if (--sequence_depth_ > 0) return;
  close_dialog_at_end_ = true;
  ShowEndMessage();
  CloseSpellDialog();
  close_dialog_at_end_ = saved_close_dialog_at_end_;
  SetKeepDictionariesActive(saved_keep_dictionaries_active_);
}

void TOrtoSpellBase::StopCheck(bool canceled) {
  if (!check_running_) return;
  canceled_ = canceled;
  CompleteCheck();
}

TWordCheckType TOrtoSpellBase::ClassifyWord(const std::string& word, std::string& replacement) {
  if (WordAcceptable(word)) {
    if (use_auto_correct_first_ && FindReplacement(word, replacement)) return wcCorrected;
    if (!repeated_) return wcAccepted;
    const bool repeated = word == previous_word_ && IsRepeatedWord(word, *parser_);
    previous_word_ = word;
    return repeated ? wcRepeated : wcAccepted;
  }
  if (FindReplacement(word, replacement)) return wcCorrected;
  if (use_exclude_words_ && (WordExcluded(word) || WordExcluded(ModifyCase(word)))) {
    return wcExcluded;
  }
  return wcDenied;
}

void TOrtoSpellBase::CheckNextWord() {
  TSearchWaitCursor wait(use_hourglass_cursor_);
  while (check_running_ && parser_) {
    const std::string word = parsing_engine_->NextWord(*parser_);
    if (word.empty()) {
      wait.Stop();
      CompleteCheck();
      return;
    }
    ++words_checked_;
    if (optimize_countdown_ > 0 && --optimize_countdown_ == 0) OptimizeDictionaries();
    current_word_ = word;
    std::string replacement;
    TWordCheckType check_type = ClassifyWord(word, replacement);
    DoWordCheck(parser_, word, check_type, replacement);
    switch (check_type) {
      case wcCorrected:
        parser_->SelectWord(static_cast<int>(word.size()));
        AddUndo(saChange, replacement, false, true);
        ReplaceWord(replacement, kStateAutoCorrect);
        break;
      case wcDenied:
      case wcExcluded:
      case wcRepeated:
        wait.Stop();
        StopAtProblemWord(word, check_type == wcRepeated);
        return;
      case wcAccepted:
        break;
    }
    wait.Tick();
  }
}

void TOrtoSpellBase::StopAtProblemWord(const std::string& word, bool repeated) {
  current_repeated_ = repeated;
  current_word_ = repeated ? word + " " + word : word;
  parser_->SelectWord(static_cast<int>(current_word_.size()));
  parser_->CenterSelection();
  ShowSpellDialog();
  if (check_running_) PromptWord();
}

void TOrtoSpellBase::PlaceCaretAtEnd(TControlParser& parser, int start_x, int start_y) {
  if (end_cursor_position_ == epHome) parser.SetPosition(0, 0, kMovePosition);
  if (end_cursor_position_ == epOriginal) parser.SetPosition(start_x, start_y, kMovePosition);
  parser.SelectWord(0);
}

void TOrtoSpellBase::CompleteCheck() {
  if (!check_running_) return;
  if (OnCompleteCheck) OnCompleteCheck();
  ShowEndMessage();
  if (!canceled_ && parser_) PlaceCaretAtEnd(*parser_, start_x_, start_y_);
  parser_ = nullptr;
  parser_owner_.reset();
  HideSpellDialog();
  ClearUndo();
  check_running_ = false;
  ReleaseDictionaries();
}

}  // namespace spell
