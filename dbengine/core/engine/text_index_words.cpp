/*
 * Splits a text into words for a full-text index and supplies the default stop words and character
 * sets. FilterText lets a hook rewrite a whole text; BuildWordList does not call it, so a caller
 * wanting the rewrite runs it first. BuildWordList passes each finished word through
 * FilterTextToken before listing it.
 */
#include "dbengine/core/engine/text_index_words.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dbengine/core/base/char_classes.h"
#include "dbengine/core/base/locale_string_list.h"

namespace dbe {
namespace {

constexpr std::array<const char*, 22> kDefaultStopWords = {
    "A",  "AN",   "AND", "BE",   "FOR", "HOW", "IN",   "IS",   "IT",    "OF",  "ON",
    "OR", "THAT", "THE", "THIS", "TO",  "WAS", "WHAT", "WHEN", "WHICH", "WHY", "WILL"};

}  // namespace

void TTextIndexWords::SetTextIndexFilterHook(TTextIndexFilterHook hook) {
  text_index_filter_hook_ = std::move(hook);
}

void TTextIndexWords::SetTextIndexTokenFilterHook(TTextIndexTokenFilterHook hook) {
  text_index_token_filter_hook_ = std::move(hook);
}

void TTextIndexWords::GetTextIndexDefaults(TLocaleStringList& stop_words, TCharSet& space_chars,
                                           TCharSet& include_chars) {
  for (const char* word : kDefaultStopWords) stop_words.Add(word);
  space_chars = GetDefaultSpaceChars();
  include_chars = GetDefaultIncludeChars();
}

TCharSet TTextIndexWords::GetDefaultSpaceChars() {
  TCharSet set;
  for (int code = 1; code <= 255; ++code) {
    // Codes 1 to 32 separate words whatever the symbol test says. Code 0 is in neither default
    // set, so with these sets it is dropped without ending a word.
    if (code <= 32 || IsSpaceSymbolChar(static_cast<char>(code))) set.set(code);
  }
  return set;
}

TCharSet TTextIndexWords::GetDefaultIncludeChars() {
  TCharSet set;
  for (int code = 33; code <= 255; ++code) {
    if (IsIdentifierChar(static_cast<char>(code))) set.set(code);
  }
  return set;
}

std::string TTextIndexWords::FilterText(const std::string& table_name,
                                        const std::string& field_name,
                                        std::string_view text) const {
  if (!text_index_filter_hook_) return std::string(text);
  // The hook works on a copy, so a hook that raises halfway leaves nothing half-rewritten.
  std::string text_to_index(text);
  try {
    text_index_filter_hook_(table_name, field_name, text_to_index);
  } catch (...) {
    return std::string(text);
  }
  return text_to_index;
}

bool TTextIndexWords::FilterTextToken(const std::string& table_name, const std::string& field_name,
                                      const std::string& word) const {
  if (!text_index_token_filter_hook_) return true;
  bool include = true;
  // An exception counts as consent: the word is indexed even if the hook had cleared include
  // before raising.
  try {
    text_index_token_filter_hook_(table_name, field_name, word, include);
  } catch (...) {
    return true;
  }
  return include;
}

void TTextIndexWords::BuildWordList(const std::string& table_name, const std::string& field_name,
                                    bool wildcards_allowed, bool count_occurrences,
                                    const TCharSet& include_chars, const TCharSet& space_chars,
                                    TLocaleStringList& words, std::string_view text) const {
  words.Clear();
  std::string word;
  std::int32_t first_position = 0;

  // Lists the finished word and empties the buffer for the next one. For "cat dog cat", counting
  // gives cat 2 and dog 1; otherwise the values are the first positions, cat 0 and dog 4. A word
  // the hook refuses is not listed, but the buffer is still cleared.
  auto end_word = [&] {
    if (FilterTextToken(table_name, field_name, word)) {
      std::int32_t index = 0;
      const bool known = words.Find(word, index);
      if (count_occurrences) {
        if (!known) index = words.AddObject(word, 0);
        // A new word enters with 0 and is raised to 1 here, so new and known words share one step;
        // the count stays at 65535 once reached.
        words.SetObject(index, std::min(kMaxWordCount, words.Objects(index) + 1));
      } else if (!known) {
        words.AddObject(word, first_position);
      }
    }
    word.clear();
  };

  for (std::size_t position = 0; position < text.size(); ++position) {
    const char c = text[position];
    const auto code = static_cast<unsigned char>(c);
    const bool wildcard = wildcards_allowed && c == '*';
    // Separators are tested first, so a character in both sets ends the word. Where an apostrophe
    // is in neither set, "don't" becomes "dont".
    if (space_chars.test(code) && !wildcard) {
      if (!word.empty()) end_word();
    } else if (include_chars.test(code) || wildcard) {
      // The word starts at its first kept character, even when a neutral one came before.
      if (word.empty()) first_position = static_cast<std::int32_t>(position);
      // Characters past the 61st are skipped without ending the word: a run of 70 letters gives
      // one word of 61, not a second one of 9.
      if (word.size() < kMaxWordLength) word += c;
    }
    // Any other character is word-neutral: dropped without ending the word.
  }
  // A text that ends without a separator still has its last word pending.
  if (!word.empty()) end_word();
}

}  // namespace dbe
