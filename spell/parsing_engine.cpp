#include "parsing_engine.h"

#include "ansi_text.h"
#include "language_ids.h"
#include "platform/os/code_page.h"

namespace spell {
namespace {

// The default extra word characters, as the component has always listed them (repeats are
// harmless): the typographic apostrophe, digits, '&', '\'', the ASCII letters, 0xC0-0xFF and
// letters of the Central European and Cyrillic code pages.
std::string DefaultCharSet() {
  std::string set = "\x92" "0123456789&'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int byte = 0xC0; byte <= 0xFF; ++byte) set += static_cast<char>(byte);
  set +=
      "\xB8\xA8\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E\xC1\xC8\xCF\xC9\xCC"
      "\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E\x9C\xB9\xE6\xEA\xB3\xB3\xF1\xF3\x9C\xBF\x9F\xA5"
      "\xC6\xCA\xD1\xD3\x8C\xAF\x8F\xB7\xB2\xA2\xB1\xA1\xBC\xAC\xB6\xA6";
  return set;
}

constexpr char kPeriod = '.';
constexpr char kApostrophe = '\'';
constexpr char kPolishL = '\xA3';

bool Holds(const std::string& set, unsigned char c) {
  return set.find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

TMainParsingEngine::TMainParsingEngine()
    : forbidden_at_start_("'\"\x92"), forbidden_at_end_("'\".\x92"), forbidden_inside_("&") {
  SetCharSet(DefaultCharSet());
}

void TMainParsingEngine::SetCharSet(const std::string& char_set) {
  char_set_ = char_set;
  BuildCharTable();
}

void TMainParsingEngine::BuildCharTable() {
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    word_chars_[c] = IsAnsiAlphaNumeric(c) && !Holds(forbidden_everywhere_, c);
  }
  for (const char ch : char_set_) {
    const auto c = static_cast<unsigned char>(ch);
    if (!Holds(forbidden_everywhere_, c)) word_chars_[c] = true;
  }
  // A character the code page lacks is carried as this byte and four letters or digits: the
  // whole escape belongs to the word, so a word is checked and shown with its real letters.
  if (!Holds(forbidden_everywhere_, os::kCp1252EscapeByte)) word_chars_[os::kCp1252EscapeByte] = true;
  word_chars_[0] = false;  // outside the text
}

void TMainParsingEngine::SetFrenchElisions(bool on) {
  french_elisions_ = on;
  const std::size_t at = forbidden_inside_.find(kApostrophe);
  if (on && at == std::string::npos) forbidden_inside_ += kApostrophe;
  if (!on && at != std::string::npos) forbidden_inside_.erase(at, 1);
}

void TMainParsingEngine::SetLanguage(std::int32_t lcid) {
  SetFrenchElisions((lcid & 0xFF) == kPrimaryFrench);
  const std::size_t at = char_set_.find(kPolishL);
  if (lcid == kLcidPolish || lcid == kLcidCzech || lcid == kLcidHungarian) {
    if (at == std::string::npos) SetCharSet(char_set_ + kPolishL);
  } else if (at != std::string::npos) {
    SetCharSet(std::string(char_set_).erase(at, 1));
  }
}

bool TMainParsingEngine::IsWordStartChar(unsigned char c) const {
  return IsWordChar(c) && !Holds(forbidden_at_start_, c);
}

bool TMainParsingEngine::IsMidWordChar(unsigned char c) const {
  return IsWordChar(c) && !Holds(forbidden_inside_, c);
}

bool TMainParsingEngine::IsWordEndChar(unsigned char c) const {
  return IsWordChar(c) && !Holds(forbidden_at_end_, c);
}

void TMainParsingEngine::PrepareCheck(TControlParser* parser, TSpellCheckMode mode) {
  if (!parser) return;
  int start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  parser->GetSelection(start_x, start_y, end_x, end_y);
  switch (mode) {
    case scmSelection:
      MoveToWordStart(*parser, start_x, start_y);
      parser->SetPosition(end_x, end_y, kSetEndLimit);
      break;
    case scmFromCursor:
      MoveToWordStart(*parser, start_x, start_y);
      break;
    case scmWholeText:
      parser->SetPosition(0, 0, kMovePosition);
      break;
    default:
      break;
  }
}

void TMainParsingEngine::MoveToWordStart(TControlParser& parser, int x, int y) {
  parser.SetPosition(x, y, kMovePosition);
  while (IsWordChar(static_cast<unsigned char>(parser.GetChar()))) {
    if (!parser.MovePrevious()) break;
  }
}

// Whether the word goes on past c, a character that cannot stand inside a word: a period
// followed by a word character or ending an abbreviation, or the apostrophe of "aujourd'hui"
// and "entr'..." with French elisions.
bool TMainParsingEngine::GrowsPast(char c, std::string& word, bool& period_mark,
                                   TControlParser& parser) const {
  bool grows = false;
  if (mid_word_period_allowed && c == kPeriod) {
    parser.MoveNext();
    if (IsMidWordChar(static_cast<unsigned char>(parser.GetChar()))) grows = true;
    if (word.find(kPeriod) != std::string::npos) {
      period_mark = true;
      grows = true;
    }
    parser.MovePrevious();
  }
  if (french_elisions_ && c == kApostrophe) {
    const std::string lower = AnsiLower(word);
    if (lower == "aujourd" || lower == "entr") grows = true;
  }
  return grows;
}

std::string TMainParsingEngine::NextWord(TControlParser& parser) {
  for (;;) {
    std::string word;
    // Finding the start.
    char c = '\0';
    for (;;) {
      c = parser.GetChar();
      if (inline_ignore) {
        int x_before = 0, y_before = 0, x_after = 0, y_after = 0;
        parser.GetPosition(x_before, y_before);
        bool skip = false;
        inline_ignore(c, parser, skip);
        parser.GetPosition(x_after, y_after);
        // A rule that skips without moving would hold the cutter in place.
        if (skip && (x_after != x_before || y_after != y_before)) continue;
      }
      if (IsWordStartChar(static_cast<unsigned char>(c))) break;
      if (!parser.MoveNext()) return {};
    }

    // Growing.
    word = c;
    bool period_mark = false;
    for (;;) {
      if (!parser.MoveNext()) {
        if (!incomplete_last_word_allowed) word.clear();
        break;
      }
      c = parser.GetChar();
      if (IsMidWordChar(static_cast<unsigned char>(c)) || GrowsPast(c, word, period_mark, parser)) {
        word += c;
      } else {
        break;
      }
    }

    // Trimming characters that cannot end a word (an abbreviation keeps its last period).
    while (!word.empty() && !IsWordEndChar(static_cast<unsigned char>(word.back()))) {
      if (period_mark && word.back() == kPeriod) break;
      word.pop_back();
      parser.MovePrevious();
    }

    if (pre_check_ignore && !word.empty()) {
      bool skip = false;
      pre_check_ignore(word, parser, skip);
      if (skip) continue;
    }
    return word;
  }
}

}  // namespace spell
