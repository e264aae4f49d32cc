/*
 * Rewrites a copy of the text in place, with two flags carrying what earlier bytes mean for the
 * next letter. A letter uses up both flags; separators and sentence ends set them again.
 */
#include "actions/formatting/case_change.h"

#include "util/kv_char_class.h"

namespace formatting {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsWord(char c) { return Kvb_IsSpaceChar(c) || Kvb_IsPunctuationChar(c); }

// An i standing alone: followed by white space or punctuation (not the end of the text).
bool LoneI(const std::string& text, std::size_t at) {
  return at + 1 < text.size() && StartsWord(text[at + 1]);
}

}  // namespace

std::string ChangeCase(const std::string& text, CaseMode mode, bool newline_sentences) {
  std::string result = text;
  bool sentence_start = true;
  bool word_start = true;
  for (std::size_t i = 0; i < result.size(); ++i) {
    char& c = result[i];
    if (Kvb_IsAlphaChar(c)) {
      switch (mode) {
        case CaseMode::kUpper: c = Upper(c); break;
        case CaseMode::kLower: c = Lower(c); break;
        case CaseMode::kInvert: c = c >= 'a' ? Upper(c) : Lower(c); break;
        case CaseMode::kTitle: c = word_start ? Upper(c) : Lower(c); break;
        case CaseMode::kSentence: {
          // LoneI reads the byte after the i, which this pass has not reached yet. In "so i go"
          // the i becomes a capital, in "so it" it stays small.
          const bool lone_i = word_start && (c == 'i' || c == 'I') && LoneI(result, i);
          c = sentence_start || lone_i ? Upper(c) : Lower(c);
          break;
        }
      }
      sentence_start = false;
      word_start = false;
      continue;
    }
    if (StartsWord(c)) word_start = true;
    // No space is awaited after the full stop, so "e.g." becomes "E.G." in sentence case.
    if (c == '.' || (newline_sentences && (c == '\r' || c == '\n'))) sentence_start = true;
  }
  return result;
}

}  // namespace formatting
