// TTextIndexWords: the engine's rules that turn a text into the words of a full-text index: the
// default text-index parameters a new table starts from, the word splitter, and the two hooks
// through which the engine component may rewrite a text or drop single words. The engine object
// owns one; with no hook installed every text is indexed as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dbengine/core/base/engine_strings.h"

namespace dbe {

class TLocaleStringList;

class TTextIndexWords {
 public:
  // May replace the text before it is split; a raising hook leaves the text as it was.
  using TTextIndexFilterHook = std::function<void(
      const std::string& table_name, const std::string& field_name, std::string& text_to_index)>;
  // May clear include to keep one word out of the index; a raising hook leaves it set.
  using TTextIndexTokenFilterHook =
      std::function<void(const std::string& table_name, const std::string& field_name,
                         const std::string& text_index_token, bool& include)>;

  // Words keep at most this many characters: the width of a full-text key's word part.
  static constexpr std::size_t kMaxWordLength = 61;
  // A counted word's value stops here.
  static constexpr std::int32_t kMaxWordCount = 65535;

  // An empty hook restores the engine's own behaviour.
  void SetTextIndexFilterHook(TTextIndexFilterHook hook);
  void SetTextIndexTokenFilterHook(TTextIndexTokenFilterHook hook);

  // Appends the 22 default stop words to the list and gives the default sets.
  static void GetTextIndexDefaults(TLocaleStringList& stop_words, TCharSet& space_chars,
                                   TCharSet& include_chars);
  static TCharSet GetDefaultSpaceChars();
  static TCharSet GetDefaultIncludeChars();

  std::string FilterText(const std::string& table_name, const std::string& field_name,
                         std::string_view text) const;
  bool FilterTextToken(const std::string& table_name, const std::string& field_name,
                       const std::string& word) const;

  // Clears the list and fills it with the text's words. Each word's value is its number of
  // occurrences (count_occurrences) or the 0-based position of its first occurrence's first
  // character. With wildcards allowed a '*' belongs to the word instead of ending it.
  void BuildWordList(const std::string& table_name, const std::string& field_name,
                     bool wildcards_allowed, bool count_occurrences, const TCharSet& include_chars,
                     const TCharSet& space_chars, TLocaleStringList& words,
                     std::string_view text) const;

 private:
  TTextIndexFilterHook text_index_filter_hook_;
  TTextIndexTokenFilterHook text_index_token_filter_hook_;
};

}  // namespace dbe
