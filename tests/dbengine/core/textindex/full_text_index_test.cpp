// The full-text index kept by record changes: TEXTSEARCH answered from the index agrees with a
// plain word split of the same rows after appends, modifies and deletes of random texts, and
// the estimate, the per-record tests and the text-level calls for memo fields follow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"

namespace dbe {
namespace full_text_index_test {

using Bytes = std::vector<std::uint8_t>;

// These numbers follow the order of definition.Fields in the fixture's constructor, where Number
// counts from 1.
constexpr std::uint16_t kTitle = 1;
constexpr std::uint16_t kBody = 2;

// Chosen so that searches can go wrong: mixed case, words that start other words (fox and
// foxglove, river and rivers), stop words, single letters, and "Don't" beside "dont", which become
// the same word.
const std::vector<std::string> kVocabulary = {
    "Fox",   "fox",      "foxglove", "hen",   "Hound", "house", "the",      "and",  "a",
    "river", "rivers",   "ROUTE",    "tea",   "team",  "tear",  "Don't",    "dont", "zebra",
    "Alpha", "alphabet", "beta",     "gamma", "delta", "x",     "xylophone"};

// The record's words as a plain split sees them: runs of letters, digits and the characters
// the words keep (the apostrophe is dropped inside a word), upper-cased.
std::set<std::string> SplitWords(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  // The added blank ends the last word; without it a text ending in a letter would lose that word.
  for (const char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      // The cast to unsigned char is needed because the character functions are undefined for
      // negative values.
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (c != '\'') {
      // An apostrophe never gets here, so "Don't" goes on to become DONT. Separators in a row,
      // such as ", ", leave an empty word that is not inserted.
      if (!word.empty()) words.insert(word);
      word.clear();
    }
  }
  return words;
}

// Upper-cased like the words from SplitWords, so they can be compared directly.
const std::set<std::string> kStopWords = {
    "A",  "AN",   "AND", "BE",   "FOR", "HOW", "IN",   "IS",   "IT",    "OF",  "ON",
    "OR", "THAT", "THE", "THIS", "TO",  "WAS", "WHAT", "WHEN", "WHICH", "WHY", "WILL"};

// Every word of the search (a trailing '*' as a word start of a word that is no stop word) is
// among the text's words.
bool BruteForceSearch(const std::string& text, const std::string& search) {
  const std::set<std::string> words = SplitWords(text);
  std::string upper = search;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string word;
  // Starts true, so an empty search or one of stop words alone, such as "the", matches any text.
  bool all = true;
  const auto end_word = [&] {
    if (word.empty()) return;
    // "FOX*" accepts FOX or FOXGLOVE. A lone "*" has an empty prefix and accepts any text with at
    // least one word that is no stop word, so "the and" fails it although it passes the search
    // "the".
    if (word.back() == '*') {
      const std::string prefix = word.substr(0, word.size() - 1);
      all = all && std::any_of(words.begin(), words.end(), [&](const std::string& w) {
              return w.compare(0, prefix.size(), prefix) == 0 && kStopWords.count(w) == 0;
            });
    } else if (kStopWords.count(word) == 0) {
      // A stop word in the search is skipped, not looked up: "the fox" asks for FOX alone.
      all = all && words.count(word) == 1;
    }
    word.clear();
  };
  // Search words end at blanks alone, which keeps the '*' attached to its word. The added blank
  // closes the last one.
  for (const char c : upper + " ") {
    if (c == ' ') {
      end_word();
    } else {
      word += c;
    }
  }
  return all;
}

struct TRow {
  std::string Title;
  std::string Body;
};

// Keeps a plain copy of the table in rows_, keyed by physical record number, and changes both
// together in Append, Modify and Delete. Index answers can then be checked against BruteForce over
// the copy. A test that changes records through the cursor directly would leave the two out of
// step.
class FullTextIndexTest : public DiskDirectoryTest {
 protected:
  FullTextIndexTest() {
    TTableDefinition definition;
    definition.Fields = {table_fixtures::Field("Title", classlib::ftString, 40),
                         table_fixtures::Field("Body", classlib::ftString, 200)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
    // Both fields share one text index, so each search names the field it means.
    definition.TextIndex.FieldCount = 2;
    definition.TextIndex.FieldNumbers[0] = kTitle;
    definition.TextIndex.FieldNumbers[1] = kBody;
    TDataCursor creator(directory_);
    creator.SetTableName("Texts");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    // Opened after the table exists, and kept open for the whole test.
    cursor_.Open("Texts", false);
  }

  std::string RandomText(std::size_t max_words) {
    std::string text;
    // The count may be 0, so empty titles and bodies are part of the test.
    const std::size_t count = random_() % (max_words + 1);
    const char* separators[] = {" ", ", ", ". ", "  "};
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += separators[random_() % 4];
      text += kVocabulary[random_() % kVocabulary.size()];
    }
    return text;
  }

  void PutText(Bytes& record, std::uint16_t field, const std::string& text) {
    Bytes value(text.begin(), text.end());
    // The stored string ends in a zero, which is part of the bytes handed to PutField.
    value.push_back(0);
    cursor_.PutField(field, record, std::span<const std::uint8_t>(value));
  }

  void Append(const TRow& row) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.InitRecord(record);
    PutText(record, kTitle, row.Title);
    PutText(record, kBody, row.Body);
    cursor_.AppendRecord(record, true, true, false, false, false);
    // The table picks the slot, and may reuse a freed one, so the number is asked of the cursor
    // right after the append.
    rows_[cursor_.GetPhysicalRecordNumber()] = row;
  }

  // Stands on the record in the slot and returns it.
  Bytes GoToSlot(std::int32_t slot) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetIndexNumber(0);
    // Walks the records until the physical number matches, which leaves the cursor on the record
    // that Modify or Delete then acts on.
    while (cursor_.GetNextRecord(record) == 0) {
      if (cursor_.GetPhysicalRecordNumber() == slot) return record;
    }
    // Reports the failure without ending the test, as a function that returns a value cannot use
    // ASSERT; the caller gets whatever the buffer holds.
    ADD_FAILURE() << "no record in slot " << slot;
    return record;
  }

  void Modify(std::int32_t slot, const TRow& row) {
    Bytes record = GoToSlot(slot);
    // Reads the record again for the change before its fields are replaced. If that fails, the
    // function returns at once and rows_ keeps the old row, in step with the table.
    ASSERT_EQ(cursor_.GetCurrentRecord(record, true), 0);
    PutText(record, kTitle, row.Title);
    PutText(record, kBody, row.Body);
    cursor_.ModifyRecord(record, true, false, false);
    rows_[slot] = row;
  }

  void Delete(std::int32_t slot) {
    Bytes record = GoToSlot(slot);
    cursor_.DeleteRecord(record, false);
    rows_.erase(slot);
  }

  std::int32_t RandomSlot() {
    auto it = rows_.begin();
    // Needs at least one row, since the remainder is taken by the row count. Stepping through the
    // map picks among live slots and passes over the deleted ones.
    std::advance(it, static_cast<std::ptrdiff_t>(random_() % rows_.size()));
    return it->first;
  }

  std::set<std::int32_t> IndexSearch(std::uint16_t field, const std::string& search) {
    TDataBitmap bitmap;
    cursor_.TextSearchRecords(field, search, bitmap);
    std::set<std::int32_t> slots;
    // FindNext moves slot on to the next set bit and returns false when there is none, so slot is
    // both the starting point and the answer.
    for (std::int32_t slot = 0; bitmap.FindNext(slot);) slots.insert(slot);
    return slots;
  }

  std::set<std::int32_t> BruteForce(std::uint16_t field, const std::string& search) const {
    std::set<std::int32_t> slots;
    for (const auto& [slot, row] : rows_) {
      if (BruteForceSearch(field == kTitle ? row.Title : row.Body, search)) slots.insert(slot);
    }
    return slots;
  }

  // Compares three answers for each search and field: the index, the plain word split, and the
  // cursor's test of a single text. At the end it goes the other way and checks the stored records
  // against the index, so a word missing from it shows even if no search asks for it.
  void ExpectSearchesAgree(const std::string& stage) {
    SCOPED_TRACE(stage);
    // Covers one and several words, word starts, a stop word, a word no row has, and the lone "*".
    const char* searches[] = {"fox",     "FOX hen",          "fox*", "tea*", "al* beta",   "the",
                              "river",   "rivers",           "dont", "x*",   "zebra fox*", "route",
                              "nothing", "gamma delta beta", "*"};
    for (const std::uint16_t field : {kTitle, kBody}) {
      for (const char* search : searches) {
        SCOPED_TRACE(search);
        const std::set<std::int32_t> expected = BruteForce(field, search);
        EXPECT_EQ(IndexSearch(field, search), expected);
        const std::string field_name = field == kTitle ? "Title" : "Body";
        // The record-by-record test gives the same answer (a quarter of the rows keeps it quick).
        for (const auto& [slot, row] : rows_) {
          if (slot % 4 != 0) continue;
          const std::string& text = field == kTitle ? row.Title : row.Body;
          // Ends this check at the first difference, so one broken search does not flood the
          // output.
          ASSERT_EQ(cursor_.TextSearch(field_name, text, search), expected.count(slot) == 1);
        }
      }
    }
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetIndexNumber(0);
    while (cursor_.GetNextRecord(record) == 0) {
      EXPECT_TRUE(cursor_.CheckRecordTextWords(record, cursor_.GetPhysicalRecordNumber()));
    }
  }

  // The fixed seed gives the same texts and slots on each run.
  std::mt19937 random_{20261213};
  std::map<std::int32_t, TRow> rows_;
  // The directory belongs to the base class, so it is built before the cursor and destroyed after
  // it.
  TDataCursor cursor_{directory_};
};

TEST_F(FullTextIndexTest, SearchesAgreeWithAWordSplitThroughEveryChange) {
  for (int i = 0; i < 120; ++i) Append({RandomText(5), RandomText(25)});
  ExpectSearchesAgree("appended");
  for (int i = 0; i < 40; ++i) {
    const TRow old = rows_[RandomSlot()];
    // Half the changes keep one field, so unchanged words stay where they are.
    Modify(RandomSlot(), {i % 2 == 0 ? RandomText(5) : old.Title, RandomText(25)});
  }
  ExpectSearchesAgree("modified");
  // Removes 40 of the 120 rows, so RandomSlot always has rows to pick from, and leaves more free
  // slots than the 25 appends below need.
  for (int i = 0; i < 40; ++i) Delete(RandomSlot());
  ExpectSearchesAgree("deleted");
  for (int i = 0; i < 25; ++i) Append({RandomText(5), RandomText(25)});  // reuses free slots
  ExpectSearchesAgree("appended again");
}

TEST_F(FullTextIndexTest, EstimatesCountTheKeysOfTheRarestWord) {
  Append({"Fox", "alpha beta"});
  Append({"hen", "alpha alphabet ALPHA"});
  Append({"fox hen", "beta fox"});
  // The body keys are ALPHA and BETA, ALPHA and ALPHABET, BETA and FOX: six in all, as the
  // repeated ALPHA counts once per record. So "alph*" gives 2 + 1 = 3 and "*" gives 6. Several
  // words give the smallest count, so "missing fox" is 0; stop words alone give 0 as well.
  struct Case {
    std::uint16_t field;
    const char* search;
    std::int32_t estimate;
  } cases[] = {{kBody, "alpha", 2},        {kBody, "alph*", 3}, {kBody, "alpha beta", 2},
               {kTitle, "fox", 2},         {kBody, "fox", 1},   {kTitle, "the and", 0},
               {kTitle, "missing fox", 0}, {kBody, "*", 6}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.search);
    EXPECT_EQ(cursor_.EstimateTextSearchCount(row.field, row.search), row.estimate);
  }
}

TEST_F(FullTextIndexTest, AChangedWordMovesItsKeyAndKeepsTheOthers) {
  Append({"one", "alpha beta"});
  const std::int32_t slot = cursor_.GetPhysicalRecordNumber();
  Modify(slot, {"one", "alpha gamma"});
  EXPECT_EQ(IndexSearch(kBody, "beta"), std::set<std::int32_t>{});
  EXPECT_EQ(IndexSearch(kBody, "gamma"), std::set<std::int32_t>{slot});
  EXPECT_EQ(IndexSearch(kBody, "alpha"), std::set<std::int32_t>{slot});
  // ALPHA and GAMMA make two keys; a leftover BETA or a second ALPHA would make it three.
  EXPECT_EQ(cursor_.EstimateTextSearchCount(kBody, "*"), 2);
  EXPECT_EQ(cursor_.EstimateTextSearchCount(kTitle, "one"), 1);
}

TEST_F(FullTextIndexTest, AStopWordSearchPassesEveryRecordLeft) {
  Append({"fox", "a"});
  Append({"hen", "b"});
  const std::int32_t second = cursor_.GetPhysicalRecordNumber();
  Append({"owl", "c"});
  // A deleted row in the middle shows that a search of stop words returns the live records and not
  // all slots up to the last: two, not three.
  Delete(second);
  EXPECT_EQ(IndexSearch(kTitle, "the"), BruteForce(kTitle, "the"));
  EXPECT_EQ(IndexSearch(kTitle, "the").size(), 2u);
  // A stop word counts no occurrences, even though the text contains it.
  EXPECT_EQ(cursor_.TextOccurs("Title", "the fox", "the"), 0);
}

TEST_F(FullTextIndexTest, RebuildingTheIndexesKeepsTheWordsAndTheirSettings) {
  TTextIndexParams params = cursor_.GetTextIndexParams();
  // Replaces the whole list, not just adds to it, and does so before the first append, so the rows
  // are indexed under the new list.
  params.StopWords = {"HEN"};
  cursor_.SetTextIndexParams(params);
  Append({"fox hen", "the river"});
  Append({"owl", "rivers"});
  cursor_.RebuildIndexes();
  cursor_.Close();
  // Closing and opening again makes the check depend on what the table stored, not on what the
  // cursor still held.
  cursor_.Open("Texts", false);
  EXPECT_EQ(cursor_.GetTextIndexParams().StopWords, std::vector<std::string>{"HEN"});
  // BruteForce still uses the default stop words, which is fine here because "fox" is in neither
  // list. The searches below involve words whose status changed, so they compare plain counts.
  EXPECT_EQ(IndexSearch(kTitle, "fox"), BruteForce(kTitle, "fox"));
  EXPECT_EQ(IndexSearch(kBody, "river*").size(), 2u);
  EXPECT_EQ(IndexSearch(kBody, "the").size(), 1u);   // no longer a stop word
  EXPECT_EQ(IndexSearch(kTitle, "hen").size(), 2u);  // now one: every record passes
}

TEST_F(FullTextIndexTest, ASearchInsideTheCallersReadLockLeavesItHeld) {
  Append({"fox", "hen"});
  // A reference, so the flags read below are the table's current ones and not a copy from before
  // the lock.
  const TDataTableLocks& locks = *cursor_.Table()->TableLocks;
  cursor_.ReadLockTable();
  EXPECT_EQ(IndexSearch(kTitle, "fox").size(), 1u);
  // The search must not release a lock it found already held, or the caller's next read would run
  // unprotected.
  EXPECT_NE(locks.Flags & TDataTableLocks::kReadLocked, 0);
  cursor_.ReadUnlockTable();
  EXPECT_EQ(IndexSearch(kTitle, "fox").size(), 1u);  // takes and gives back its own
  EXPECT_EQ(locks.Flags & TDataTableLocks::kReadLocked, 0);
}

class MemoTextIndexTest : public DiskDirectoryTest {};

TEST_F(MemoTextIndexTest, MemoTextsAreKeptThroughTheTextLevelCalls) {
  // This table has its own definition and indexes a single memo field, whose words the test passes
  // in itself.
  TTableDefinition definition = TestTableDefinition(true);
  definition.TextIndex.FieldCount = 1;
  definition.TextIndex.FieldNumbers[0] = 2;  // Notes
  TDataCursor creator(directory_);
  creator.SetTableName("Memos");
  creator.Exclusive = true;
  creator.CreateTable(definition, false, false);
  TDataCursor cursor(directory_);
  cursor.Open("Memos", false);
  Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.InitRecord(record);
  // The record goes in without any memo text, so the index has no words for it until
  // AddFieldTextWords below.
  cursor.AppendRecord(record, true, true, false, false, false);  // slot 1, RecordID 1
  const auto found = [&cursor](const std::string& search) {
    TDataBitmap bitmap;
    cursor.TextSearchRecords(2, search, bitmap);
    return bitmap.CountSet();
  };
  // The text-level calls change the index directly, so the test holds the table's write lock
  // around them.
  cursor.WriteLockTable();
  cursor.AddFieldTextWords(2, 1, 1, "first notes");
  // True says that the index changed: FIRST goes, SECOND comes and NOTES stays.
  EXPECT_TRUE(cursor.UpdateFieldTextWords(2, 1, 1, "first notes", 1, "second notes"));
  // The same words in another case leave nothing to change, hence false.
  EXPECT_FALSE(cursor.UpdateFieldTextWords(2, 1, 1, "second notes", 1, "Second NOTES"));
  cursor.WriteUnlockTable();
  EXPECT_EQ(found("first"), 0);
  // Both words must be found, so this also shows that the update kept NOTES.
  EXPECT_EQ(found("sec* notes"), 1);
  cursor.WriteLockTable();
  // The text passed in must be the one now indexed, since it tells which words to take out.
  cursor.RemoveFieldTextWords(2, 1, "second notes");
  cursor.WriteUnlockTable();
  EXPECT_EQ(found("notes"), 0);
}

}  // namespace full_text_index_test
}  // namespace dbe
