// The words of one table's full-text index: how a field's text and a search text become word
// lists under the table's text-index parameters and the engine's hooks, which words are stop
// words, and the per-record TEXTSEARCH and TEXTOCCURS tests on a field's text. Holds references
// to the parameters and the engine's word rules, which must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbengine/core/base/locale_string_list.h"
#include "dbengine/core/textindex/text_index_params.h"

namespace dbe {

class TTextIndexWords;

class TTextWordRules {
 public:
  TTextWordRules(const TTextIndexParams& params, const TTextIndexWords& engine_words,
                 std::uint32_t locale, std::string table_name);

  std::uint32_t Locale() const { return locale_; }

  // The text's words after the engine's text filter. count_occurrences: each word's value is
  // its count, else the position of its first occurrence. A search text (wildcards) keeps '*'
  // inside its words.
  void BuildWords(const std::string& field_name, std::string_view text, bool wildcards,
                  bool count_occurrences, TLocaleStringList& words) const;
  // Letter case ignored under the locale.
  bool IsStopWord(std::string_view word) const;

  // Every word of the search text occurs in the text: a word ending in '*' as the start of a
  // word of the text (any case), any other one as a whole word. Stop words are ignored on both
  // sides, as the index stores none: a search of stop words alone is true, and a prefix never
  // matches a stop word of the text.
  bool TextSearch(const std::string& field_name, std::string_view text,
                  std::string_view search_text) const;
  // The occurrences in the text of the search text's words: a word ending in '*' counts every
  // word of the text that starts with it; stop words count nothing.
  std::int32_t TextOccurs(const std::string& field_name, std::string_view text,
                          std::string_view search_text) const;

 private:
  // Calls visit(count) for each word of the text that the search word selects; false when none.
  template <typename Visit>
  bool ForEachMatch(const TLocaleStringList& text_words, const std::string& search_word,
                    Visit visit) const;

  const TTextIndexParams& params_;
  const TTextIndexWords& engine_words_;
  std::uint32_t locale_;
  std::string table_name_;
  TLocaleStringList stop_words_;
};

// A search word ending in '*' stands for every word that starts with the part before it.
bool IsPrefixSearchWord(std::string_view word);

}  // namespace dbe
