// Filters over a memo field (the clip's text is one): comparisons, LIKE and word searches read
// the value through the cursor's BLOB access, and the memo's words reach the full-text index on
// append, modify and delete, so that an index-answered search agrees with the values.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "clip_rows.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/filter_optimizer.h"
#include "dbengine/sql/node_values.h"
#include "filter_fixture.h"
#include "support/temp_dir.h"

namespace dbe::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kId = 1;
// Records are found by id as clip rows are.
static_assert(kId == clip_rows::kIndex);
constexpr std::int32_t kBody = 2;

// Each test gets a new table of an id and a memo, with a unique index on the id and a text index
// on the memo. Append, Modify and Delete make each change both in the table and in bodies_. Shown
// then reads ids through a filter while Expected works them out from bodies_, and the two must
// agree.
class MemoFilterTest : public ::testing::Test {
 protected:
  MemoFilterTest() {
    TTableDefinition definition;
    definition.Fields = {clip_rows::Field("Id", classlib::ftAutoInc, 0),
                         clip_rows::Field("Body", classlib::ftMemo, 0)};
    std::uint16_t offset = 25;
    for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
      definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
      definition.Fields[i].Offset = offset;
      offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
    }
    definition.PrimaryIndex = clip_rows::Index("", {kId}, true);
    // The memo is the one field whose words are indexed; TEXTSEARCH conditions on it can then be
    // answered without reading the records.
    definition.TextIndex.FieldCount = 1;
    definition.TextIndex.FieldNumbers[0] = kBody;
    TDataCursor creator(directory_);
    creator.SetTableName("Notes");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    cursor_.Open("Notes", false);
    std::mt19937 random(7);
    // Rows 5, 18 and 31 of the loop are empty, which gives the ids 6, 19 and 32 a NULL body.
    for (int i = 0; i < 40; ++i) {
      // Longer than any string field, so that words lie beyond the first BLOB block.
      Append(i % 13 == 5 ? "" : clip_rows::RandomWords(random, 200, 3000));
    }
    // This row gets id 41, a short known text for the equality test. Later tests count on 41 rows,
    // so their first append is id 42.
    Append("alpha beta");
  }
  // The filters go while the cursor is still alive, as members are destroyed only after this body
  // has run.
  ~MemoFilterTest() override { TCursorFilters::Of(cursor_).DropFilter(nullptr); }

  void Append(const std::string& text) {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.InitRecord(record);
    PutBody(record, text);
    cursor_.AppendRecord(record, false, true, false, false, false);
    // The id is worked out from the size of the map, not read back from the record. That matches
    // the table only while no row has been deleted, so a test must do all its appends before its
    // first Delete.
    bodies_[static_cast<std::int32_t>(bodies_.size()) + 1] = text;
  }

  // Writes the text into the record's memo; the caller must then append or modify with the same
  // record buffer. The memo is cut to nothing first, since a short text written over one of
  // thousands of characters would otherwise keep the old tail.
  void PutBody(Bytes& record, const std::string& text) {
    cursor_.OpenBlob(kBody, record, kBlobReadWrite, true, true);
    cursor_.TruncateBlob(kBody, record, 0, true);
    cursor_.PutBlob(kBody, record, 0, text.data(), static_cast<std::int32_t>(text.size()), true);
  }

  void Modify(std::int32_t id, const std::string& text) {
    TCursorFilters::Of(cursor_).DropFilter(nullptr);
    Bytes record = LocateById(cursor_, id, true);
    PutBody(record, text);
    cursor_.ModifyRecord(record, true, false, false);
    bodies_[id] = text;
  }

  void Delete(std::int32_t id) {
    TCursorFilters::Of(cursor_).DropFilter(nullptr);
    Bytes record = LocateById(cursor_, id, false);
    cursor_.DeleteRecord(record, false);
    // Erasing by id leaves the other ids as they are, as in the table, so the map may have gaps.
    bodies_.erase(id);
  }

  // Runs the condition as the cursor's active filter and collects the ids it lets through, in
  // cursor order. Optimized lets indexes answer what they can; otherwise the records are tested
  // one by one. The filter is dropped at the end and OptimizeFilters is set to true, whatever it
  // was before.
  std::vector<std::int32_t> Shown(const std::string& condition, bool optimized) {
    TCursorFilters& filters = TCursorFilters::Of(cursor_);
    filters.OptimizeFilters = optimized;
    TFilter& filter = filters.AddFilter(nullptr, condition, nullptr, nullptr, false, true, false,
                                        false);
    filters.ActivateFilter(&filter);
    std::vector<std::int32_t> ids;
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) ids.push_back(clip_rows::IdOf(cursor_, record));
    filters.DropFilter(&filter);
    filters.OptimizeFilters = true;
    return ids;
  }

  std::vector<std::int32_t> Expected(const std::function<bool(const std::string&)>& passes) {
    std::vector<std::int32_t> ids;
    // The map runs by ascending id, the order in which Shown is expected to meet the rows.
    for (const auto& [id, text] : bodies_) {
      if (passes(text)) ids.push_back(id);
    }
    return ids;
  }

  // Word searches answered by the index alone (no expression host to fall back on).
  void ExpectIndexSearchesAgree(const char* step) {
    TCursorFilters& filters = TCursorFilters::Of(cursor_);
    TExpressionHost* host = filters.Host;
    // The host must be put back below, because conditions run later on this cursor may need it.
    filters.Host = nullptr;
    for (const char* search : {"alpha", "http mail", "wind*", "fresh", "table zeta copy"}) {
      SCOPED_TRACE(std::string(step) + ": " + search);
      EXPECT_EQ(Shown(std::string("TEXTSEARCH('") + search + "' IN Body)", true),
                Expected([search](const std::string& text) {
                  return clip_rows::HoldsEveryWord(text, search);
                }));
    }
    filters.Host = host;
  }

  testing_support::TempDir dir_;
  TEngineInstance instance_;
  TDataSession& session_ = *instance_.DataEngine().CreateSession();
  TDataDirectory directory_{session_, dir_.str() + "/", "db"};
  TDataCursor cursor_{directory_};
  // Holds what the table should contain and is the only source of expected results, so a write
  // that bypasses the helpers makes the two disagree.
  std::map<std::int32_t, std::string> bodies_;  // by id; "" reads as NULL
};

TEST_F(MemoFilterTest, ConditionsOverAMemoReadItsValue) {
  struct Case {
    const char* condition;
    std::function<bool(const std::string&)> passes;
  };
  const Case cases[] = {
      {"Body LIKE '%http mail%'",
       [](const std::string& t) { return t.find("http mail") != std::string::npos; }},
      {"Body = 'alpha beta'", [](const std::string& t) { return t == "alpha beta"; }},
      {"Body > 'p'", [](const std::string& t) { return !t.empty() && t > "p"; }},
      {"Body IS NULL", [](const std::string& t) { return t.empty(); }},
      {"TEXTSEARCH('quick zeta' IN Body)",
       [](const std::string& t) { return clip_rows::HoldsEveryWord(t, "quick zeta"); }},
      {"TEXTOCCURS('note' IN Body) > 3",
       [](const std::string& t) {
         // Counts whole words split at white space, so "notes" would not count as "note". The
         // condition needs at least four of them.
         std::istringstream words(t);
         int count = 0;
         for (std::string word; words >> word;) count += word == "note" ? 1 : 0;
         return count > 3;
       }},
  };
  for (const Case& row : cases) {
    // Both ways must give the same rows: the index may narrow the search but not change the
    // answer.
    for (const bool optimized : {true, false}) {
      SCOPED_TRACE(std::string(row.condition) + (optimized ? " optimized" : " by records"));
      const std::vector<std::int32_t> expected = Expected(row.passes);
      // Each case selects some rows, not all.
      EXPECT_FALSE(expected.empty());
      EXPECT_LT(expected.size(), bodies_.size());
      EXPECT_EQ(Shown(row.condition, optimized), expected);
    }
  }
}

// A memo reads as text up to its first zero byte, wherever in its blocks the zero lies.
TEST_F(MemoFilterTest, AMemoEndsAtItsFirstZeroByte) {
  const std::string before(3000, 'x');  // longer than one block
  // The explicit length of 10 (the zero, a space and eight letters) keeps the zero byte; without
  // it the string would end at once and be empty. This row is id 42 and must read as just the 3000
  // x's, while the next, id 43, has the same tail without the zero.
  Append(before + std::string("\0 tailword", 10));
  Append(before + " tailword");
  // Opened anew, the table's cache holds none of the blocks: the values are read from the file.
  cursor_.Close();
  cursor_.Open("Notes", false);
  for (const bool optimized : {true, false}) {
    SCOPED_TRACE(optimized ? "optimized" : "by records");
    EXPECT_EQ(Shown("Body LIKE '%tailword%'", optimized), std::vector<std::int32_t>{43});
    EXPECT_EQ(Shown("Lower(Body) LIKE '%tailword%'", optimized), std::vector<std::int32_t>{43});
    // Only a value cut at the zero ends in x here; row 43 ends in "tailword".
    EXPECT_EQ(Shown("Body LIKE '%x'", optimized), std::vector<std::int32_t>{42});
    EXPECT_EQ(Shown("Body = '" + before + "'", optimized), std::vector<std::int32_t>{42});
  }
  // The column's size is the text's, as a custom function is handed it.
  TExpToken column;
  column.ColumnName = "Body";
  ASSERT_TRUE(TCursorColumnReader::BindFilterColumn(&cursor_, column));
  for (const auto& [id, text] : {std::pair{42, before}, std::pair{43, before + " tailword"}}) {
    SCOPED_TRACE(id);
    // Reopened for each row, so that the second one also comes from the file and not from blocks
    // cached by the first.
    cursor_.Close();
    cursor_.Open("Notes", false);
    TCursorFilters::Of(cursor_).Columns().GetFilterColumnValue(LocateById(cursor_, id, false),
                                                               column);
    // The size is one more than the length of the text: 3001 for row 42 and 3010 for row 43. The
    // bytes stored after the zero do not count.
    EXPECT_EQ(column.DataSize, static_cast<std::int32_t>(text.size()) + 1);
    EXPECT_EQ(NodeText(column), text);
  }
}

// Memo texts kept by one scan answer the next, and a write in between is seen.
TEST_F(MemoFilterTest, KeptMemoValuesAnswerAsTheirRecordsDo) {
  TCursorFilters& filters = TCursorFilters::Of(cursor_);
  filters.KeepValues = true;
  const std::string condition = "Lower(Body) LIKE '%http mail%' OR Body IS NULL";
  // The text is not lowered here as it is in the condition, so the bodies used must be in lower
  // case.
  const auto passes = [](const std::string& t) {
    return t.empty() || t.find("http mail") != std::string::npos;
  };
  for (const char* step : {"kept", "from kept values"}) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Shown(condition, false), Expected(passes));
    EXPECT_GT(filters.KeptValues().SizeBytes(), 0);
  }
  Modify(3, "an http mail now");
  Modify(5, "no longer empty");
  Append("");
  Delete(7);
  // The first run follows the writes directly and must not answer from texts kept before them; the
  // second checks what is kept after that run.
  EXPECT_EQ(Shown(condition, false), Expected(passes));
  EXPECT_EQ(Shown(condition, false), Expected(passes));
  filters.KeepValues = false;
}

TEST_F(MemoFilterTest, MemoWordsFollowAppendModifyAndDelete) {
  ExpectIndexSearchesAgree("appended");
  // This becomes id 42. With the changes below, words are added by an append, swapped in row 3,
  // removed altogether in row 4 and partly kept in row 41, where "alpha" stays and "beta" goes.
  Append("fresh http mail window");
  Modify(3, "table zeta copy fresh");
  Modify(4, "");
  Modify(41, "windows alpha");
  ExpectIndexSearchesAgree("modified");
  // Rows 3 and 42 are the two given "fresh" above, so their words must leave the index with them.
  Delete(3);
  Delete(42);
  ExpectIndexSearchesAgree("deleted");
  TCursorFilters::Of(cursor_).DropFilter(nullptr);
  Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  cursor_.SetToBegin();
  while (cursor_.GetNextRecord(record) == 0) {
    // Searches cover only a few words; this pass checks the index entries of each remaining record
    // under its physical number.
    EXPECT_TRUE(cursor_.CheckRecordTextWords(record, cursor_.GetPhysicalRecordNumber()));
  }
}

}  // namespace
}  // namespace dbe::testing
