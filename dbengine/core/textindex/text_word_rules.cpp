/*
 * Builds word lists from a search text and a field's text and tells whether, or how often, the
 * search words occur in the field. TextSearch and TextOccurs take the same path: BuildWords makes
 * both lists, then each search word that is not a plain stop word goes to ForEachMatch, which
 * visits the counts of the text words it selects. The lists, the stop words and the prefix
 * comparison share locale_, so they agree on which words are equal.
 */
#include "dbengine/core/textindex/text_word_rules.h"

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/text_index_words.h"

namespace dbe {

// The empty test comes first because back() on an empty view is undefined. A lone "*" counts as a
// prefix word with an empty prefix.
bool IsPrefixSearchWord(std::string_view word) { return !word.empty() && word.back() == '*'; }

TTextWordRules::TTextWordRules(const TTextIndexParams& params, const TTextIndexWords& engine_words,
                               std::uint32_t locale, std::string table_name)
    : params_(params),
      engine_words_(engine_words),
      locale_(locale),
      table_name_(std::move(table_name)),
      stop_words_(locale) {
  // Stop words are taken over once, at construction, while IncludeChars and SpaceChars are read
  // through params_ at each BuildWords call.
  for (const std::string& word : params.StopWords) stop_words_.Add(word);
}

void TTextWordRules::BuildWords(const std::string& field_name, std::string_view text,
                                bool wildcards, bool count_occurrences,
                                TLocaleStringList& words) const {
  // Set before any word goes in, since the order of the list and its Find depend on the locale.
  words.SetLocale(locale_);
  const std::string filtered = engine_words_.FilterText(table_name_, field_name, text);
  engine_words_.BuildWordList(table_name_, field_name, wildcards, count_occurrences,
                              params_.IncludeChars, params_.SpaceChars, words, filtered);
}

bool TTextWordRules::IsStopWord(std::string_view word) const {
  std::int32_t index = 0;
  return stop_words_.Find(word, index);
}

template <typename Visit>
bool TTextWordRules::ForEachMatch(const TLocaleStringList& text_words,
                                  const std::string& search_word, Visit visit) const {
  if (!IsPrefixSearchWord(search_word)) {
    std::int32_t index = 0;
    // An exact word gives at most one visit, because repeats in the text are already summed in
    // that entry's value.
    if (!text_words.Find(search_word, index)) return false;
    visit(text_words.Objects(index));
    return true;
  }
  const std::string_view prefix = std::string_view(search_word).substr(0, search_word.size() - 1);
  // The list is sorted ignoring case, so the words that start with the prefix follow one
  // another from its insertion point on. An empty prefix selects every word.
  std::int32_t index = 0;
  // The result is ignored on purpose: found or not, index is where words with this prefix begin.
  text_words.Find(prefix, index);
  bool any = false;
  const auto length = static_cast<std::int32_t>(prefix.size());
  for (; index < text_words.Count(); ++index) {
    const std::string& word = text_words.Strings(index);
    // Only the first length characters are compared. With "ab*" and the words aa, abc, abd, ac,
    // the walk starts at abc, visits abc and abd and stops at ac.
    if (length > 0 && CompareLocaleText(locale_, word, prefix, true, length) != 0) break;
    // Stop words have no key: the index could not find them, so neither does this test.
    if (IsStopWord(word)) continue;
    visit(text_words.Objects(index));
    any = true;
  }
  return any;
}

bool TTextWordRules::TextSearch(const std::string& field_name, std::string_view text,
                                std::string_view search_text) const {
  TLocaleStringList search_words;
  TLocaleStringList text_words;
  BuildWords(field_name, search_text, true, false, search_words);
  BuildWords(field_name, text, false, true, text_words);
  for (std::int32_t i = 0; i < search_words.Count(); ++i) {
    const std::string& word = search_words.Strings(i);
    // A word with '*' is never skipped here: "the*" on a text holding only the stop word "the"
    // selects nothing, so the search fails.
    if (!IsPrefixSearchWord(word) && IsStopWord(word)) continue;
    if (!ForEachMatch(text_words, word, [](std::int32_t) {})) return false;
  }
  return true;
}

std::int32_t TTextWordRules::TextOccurs(const std::string& field_name, std::string_view text,
                                        std::string_view search_text) const {
  TLocaleStringList search_words;
  TLocaleStringList text_words;
  BuildWords(field_name, search_text, true, false, search_words);
  BuildWords(field_name, text, false, true, text_words);
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < search_words.Count(); ++i) {
    const std::string& word = search_words.Strings(i);
    if (!IsPrefixSearchWord(word) && IsStopWord(word)) continue;
    // Each search word adds its own matches, so overlaps count twice: with data three times and
    // date once in the text, "data dat*" gives 3 + 4 = 7.
    ForEachMatch(text_words, word, [&total](std::int32_t count) { total += count; });
  }
  return total;
}

}  // namespace dbe
