/*
 * Keeps a word index in step with the texts of a table's fields and answers word searches from it.
 * The word rules split a text, and each word kept becomes a tree key of field number, word and
 * RecordID that refers to the record's slot. A search turns each of its words into a key range,
 * marks the slots found there in a bitmap and intersects the bitmaps. Upkeep and search have to
 * work under the same locale, since the upper-cased word is part of the key.
 */
#include "dbengine/core/textindex/full_text_index.h"

#include "dbengine/core/btree/index_range_scan.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/textindex/text_index_key.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

// The layout is held by reference like the file and the rules, so all three must outlive this
// object and none may be a temporary.
TFullTextIndex::TFullTextIndex(TIndexFile& file, const TKeyLayout& layout,
                               const TTextWordRules& rules)
    : file_(file), layout_(layout), rules_(rules) {}

void TFullTextIndex::InsertWordKey(std::uint16_t field_number, const std::string& word,
                                   std::int32_t record_slot, std::int32_t record_id) {
  // The RecordID is part of the key, so records that share a word get separate keys. The slot is
  // not part of it; it is only what the key refers to.
  const TTextIndexKey key = MakeTextIndexKey(field_number, word, record_id, rules_.Locale());
  TIndexTree(file_, layout_).InsertKey(key.data(), record_slot);
}

bool TFullTextIndex::DeleteWordKey(std::uint16_t field_number, const std::string& word,
                                   std::int32_t record_id) {
  // Built exactly as for the insert, since only an identical key is found. The slot is not needed:
  // field, word and RecordID identify the entry.
  const TTextIndexKey key = MakeTextIndexKey(field_number, word, record_id, rules_.Locale());
  TIndexTree tree(file_, layout_);
  // Stop words and words the hooks now drop may have no key: nothing to take out then.
  if (!tree.KeyExists(key.data())) return false;
  tree.DeleteKey(key.data());
  return true;
}

void TFullTextIndex::AddTextWords(std::uint16_t field_number, const std::string& field_name,
                                  std::int32_t record_slot, std::int32_t record_id,
                                  std::string_view text) {
  TLocaleStringList words;
  rules_.BuildWords(field_name, text, false, true, words);
  for (std::int32_t i = 0; i < words.Count(); ++i) {
    if (rules_.IsStopWord(words.Strings(i))) continue;
    InsertWordKey(field_number, words.Strings(i), record_slot, record_id);
  }
}

void TFullTextIndex::RemoveTextWords(std::uint16_t field_number, const std::string& field_name,
                                     std::int32_t record_id, std::string_view text) {
  TLocaleStringList words;
  rules_.BuildWords(field_name, text, false, true, words);
  // Stop words are not skipped here, so a key stored while a word was not yet a stop word goes
  // too. DeleteWordKey just returns false for a word without a key.
  for (std::int32_t i = 0; i < words.Count(); ++i) {
    DeleteWordKey(field_number, words.Strings(i), record_id);
  }
}

bool TFullTextIndex::UpdateTextWords(std::uint16_t field_number, const std::string& field_name,
                                     std::int32_t record_slot, std::int32_t old_record_id,
                                     std::string_view old_text, std::int32_t new_record_id,
                                     std::string_view new_text) {
  TLocaleStringList old_words;
  TLocaleStringList new_words;
  rules_.BuildWords(field_name, old_text, false, true, old_words);
  rules_.BuildWords(field_name, new_text, false, true, new_words);
  // With an unchanged RecordID, a word in both texts already has the right key and is left alone:
  // going from "red fox" to "red dog" deletes fox and inserts dog. With a new RecordID every old
  // key is out of date, so both loops then handle all words but stop words.
  const bool same_record = old_record_id == new_record_id;
  bool changed = false;
  std::int32_t index = 0;
  for (std::int32_t i = 0; i < old_words.Count(); ++i) {
    const std::string& word = old_words.Strings(i);
    if (rules_.IsStopWord(word) || (same_record && new_words.Find(word, index))) continue;
    // The delete stands first in the expression: with changed in front, short-circuiting would
    // skip every delete after the first success.
    changed = DeleteWordKey(field_number, word, old_record_id) || changed;
  }
  for (std::int32_t i = 0; i < new_words.Count(); ++i) {
    const std::string& word = new_words.Strings(i);
    if (rules_.IsStopWord(word) || (same_record && old_words.Find(word, index))) continue;
    InsertWordKey(field_number, word, record_slot, new_record_id);
    changed = true;
  }
  return changed;
}

// Looks only for keys that should exist and refer to this slot. Surplus keys, such as those of
// words no longer in the text, do not make it fail.
bool TFullTextIndex::CheckTextWords(std::uint16_t field_number, const std::string& field_name,
                                    std::int32_t record_slot, std::int32_t record_id,
                                    std::string_view text) {
  TLocaleStringList words;
  rules_.BuildWords(field_name, text, false, true, words);
  TIndexTree tree(file_, layout_);
  for (std::int32_t i = 0; i < words.Count(); ++i) {
    if (rules_.IsStopWord(words.Strings(i))) continue;
    const TTextIndexKey key =
        MakeTextIndexKey(field_number, words.Strings(i), record_id, rules_.Locale());
    if (!tree.VerifyKeyEntry(key.data(), record_slot)) return false;
  }
  return true;
}

std::vector<std::string> TFullTextIndex::SearchWords(const std::string& field_name,
                                                     std::string_view search_text) const {
  TLocaleStringList words;
  // The two flags are the reverse of those used when words are indexed: search texts are split in
  // their own mode, in which a word may end in '*'.
  rules_.BuildWords(field_name, search_text, true, false, words);
  std::vector<std::string> searched;
  for (std::int32_t i = 0; i < words.Count(); ++i) {
    const std::string& word = words.Strings(i);
    // A prefix word is kept even if it would count as a stop word, because it also stands for
    // longer words that do have keys.
    if (!IsPrefixSearchWord(word) && rules_.IsStopWord(word)) continue;
    searched.push_back(word);
  }
  return searched;
}

TTextKeyRange TFullTextIndex::WordRange(std::uint16_t field_number, const std::string& word) const {
  const bool prefix = IsPrefixSearchWord(word);
  // The '*' is only a marker and is cut off before the key is built: "data*" searches for keys
  // starting with DATA. The view points into word, which outlives its use here.
  const std::string_view compared =
      prefix ? std::string_view(word).substr(0, word.size() - 1) : std::string_view(word);
  return MakeTextKeyRange(field_number, compared, prefix, rules_.Locale());
}

void TFullTextIndex::MarkWordRecords(std::uint16_t field_number, const std::string& word,
                                     TDataBitmap& records) {
  const TTextKeyRange range = WordRange(field_number, word);
  // A prefix range can reach the same slot through several words; including it again changes
  // nothing, so each record is marked once.
  ScanKeyRange(file_, layout_, range.Low.data(), range.High.data(), [&records](std::int32_t slot) {
    // A reference outside the table is damage the verification reports.
    if (slot >= 1 && slot <= records.Count()) records.Include(slot);
  });
}

std::int32_t TFullTextIndex::CountWordKeys(std::uint16_t field_number, const std::string& word) {
  const TTextKeyRange range = WordRange(field_number, word);
  // Counts keys, not records: for "da*", a record holding both "data" and "date" counts twice.
  return CountKeyRange(file_, layout_, range.Low.data(), range.High.data());
}

bool TFullTextIndex::SearchIndexedWords(std::uint16_t field_number, const std::string& field_name,
                                        std::string_view search_text, std::int32_t record_slots,
                                        TDataBitmap& records) {
  // The bitmap is sized and cleared before any return, because SearchRecords adds the active slots
  // to it when this returns false and an index without keys must give an empty result.
  records.SetBitCount(record_slots);
  records.ClearAll();
  const std::vector<std::string> words = SearchWords(field_name, search_text);
  if (words.empty()) return false;
  if (file_.GetRootPage(layout_.IndexNumber()) == 0) return true;  // no keys: no record
  TDataBitmap word_records;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The first word is marked straight into the result, since intersecting it with a cleared
    // bitmap would leave nothing. Later words use the scratch bitmap, cleared each time: slots 2,
    // 5, 7 and then 5, 9 leave only 5.
    TDataBitmap& target = i == 0 ? records : word_records;
    if (i != 0) {
      word_records.SetBitCount(record_slots);
      word_records.ClearAll();
    }
    MarkWordRecords(field_number, words[i], target);
    if (i != 0) records.AndWith(word_records);
    if (records.CountSet() == 0) break;  // no record can hold the remaining words either
  }
  return true;
}

std::int32_t TFullTextIndex::EstimateSearchCount(std::uint16_t field_number,
                                                 const std::string& field_name,
                                                 std::string_view search_text) {
  const std::vector<std::string> words = SearchWords(field_name, search_text);
  if (words.empty() || file_.GetRootPage(layout_.IndexNumber()) == 0) return 0;
  // -1 means no count yet and is replaced by the first word's count, as words is not empty here. A
  // match needs a key for every searched word, so the rarest word bounds the result: counts of 12,
  // 3 and 40 give 3.
  std::int32_t smallest = -1;
  for (const std::string& word : words) {
    const std::int32_t count = CountWordKeys(field_number, word);
    if (smallest < 0 || count < smallest) smallest = count;
  }
  return smallest;
}

}  // namespace dbe
