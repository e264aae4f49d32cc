// The full-text index of one table (index entry 31) at the level of texts: the keys of a
// field's words kept in step when a text is added, changed or removed, the check used by
// verification, the records whose field holds every word of a search text, and the size
// estimate the optimizer asks for. Record-level callers (record changes, BLOB upkeep) hand
// it the field texts. Holds references to the index file and the word rules.
// Requires: the caller holds the table's write lock for the upkeep and at least its read
// lock for the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/textindex/text_index_key.h"
#include "dbengine/core/textindex/text_word_rules.h"

namespace dbe {

class TIndexFile;

class TFullTextIndex {
 public:
  // layout: the text index's own (TKeyLayout::Make of entry 31).
  TFullTextIndex(TIndexFile& file, const TKeyLayout& layout, const TTextWordRules& rules);

  // Inserts a key for every word of the text that is not a stop word.
  void AddTextWords(std::uint16_t field_number, const std::string& field_name,
                    std::int32_t record_slot, std::int32_t record_id, std::string_view text);
  // Deletes the key of every word of the text that has one.
  void RemoveTextWords(std::uint16_t field_number, const std::string& field_name,
                       std::int32_t record_id, std::string_view text);
  // Touches only the keys of words that changed (all of them when the RecordID changed);
  // true when any key did.
  bool UpdateTextWords(std::uint16_t field_number, const std::string& field_name,
                       std::int32_t record_slot, std::int32_t old_record_id,
                       std::string_view old_text, std::int32_t new_record_id,
                       std::string_view new_text);
  // False as soon as a word that is not a stop word has no key pointing at the record.
  bool CheckTextWords(std::uint16_t field_number, const std::string& field_name,
                      std::int32_t record_slot, std::int32_t record_id, std::string_view text);

  // The records (bits 1..record_slots, by slot) whose field holds every word of the search
  // text, each word ending in '*' as a word start. With no word but stop words every record
  // whose slot is_active reports passes, as the record-by-record test has it.
  template <typename IsActive>
  void SearchRecords(std::uint16_t field_number, const std::string& field_name,
                     std::string_view search_text, std::int32_t record_slots, TDataBitmap& records,
                     IsActive is_active);
  // The smallest number of keys any searched word has; 0 without such a word.
  std::int32_t EstimateSearchCount(std::uint16_t field_number, const std::string& field_name,
                                   std::string_view search_text);

 private:
  // The keys of one search word: the word itself, or every word it starts ('*' at its end).
  TTextKeyRange WordRange(std::uint16_t field_number, const std::string& word) const;
  // Marks the slots of the keys of one search word.
  void MarkWordRecords(std::uint16_t field_number, const std::string& word, TDataBitmap& records);
  std::int32_t CountWordKeys(std::uint16_t field_number, const std::string& word);
  // The searched words of a search text: its words without the stop words.
  std::vector<std::string> SearchWords(const std::string& field_name,
                                       std::string_view search_text) const;
  // True when the search had words to look for; records then holds the result.
  bool SearchIndexedWords(std::uint16_t field_number, const std::string& field_name,
                          std::string_view search_text, std::int32_t record_slots,
                          TDataBitmap& records);
  void InsertWordKey(std::uint16_t field_number, const std::string& word, std::int32_t record_slot,
                     std::int32_t record_id);
  bool DeleteWordKey(std::uint16_t field_number, const std::string& word, std::int32_t record_id);

  TIndexFile& file_;
  const TKeyLayout& layout_;
  const TTextWordRules& rules_;
};

template <typename IsActive>
void TFullTextIndex::SearchRecords(std::uint16_t field_number, const std::string& field_name,
                                   std::string_view search_text, std::int32_t record_slots,
                                   TDataBitmap& records, IsActive is_active) {
  if (SearchIndexedWords(field_number, field_name, search_text, record_slots, records)) return;
  for (std::int32_t slot = 1; slot <= record_slots; ++slot) {
    if (is_active(slot)) records.Include(slot);
  }
}

}  // namespace dbe
