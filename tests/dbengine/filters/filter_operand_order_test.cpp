// A filter's OR and AND chains test the fields held in the record before a memo: a record the
// title decides never has its memo read, and the records shown are those the condition selects.
// A chain with an operand that computes is left in its written order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clip_rows.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/filters/cursor_filters.h"
#include "support/temp_dir.h"

namespace dbe::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kNoteId = 1;
constexpr std::int32_t kNoteTitle = 2;
constexpr std::int32_t kNoteBody = 3;
constexpr int kNoteRows = 30;

std::string TitleOfNote(int id) { return "t" + std::to_string(id % 3); }
std::string BodyOfNote(int id) { return "Word" + std::to_string(id % 5) + " rest"; }
bool BodyHas(int id, const std::string& word) {
  return BodyOfNote(id).find(word) != std::string::npos;
}

struct FilterCase {
  const char* condition;
  std::function<bool(int)> passes;
  std::function<bool(int)> memo_read;  // the records whose memo the scan must read
};

class FilterOperandOrderTest : public ::testing::Test {
 protected:
  FilterOperandOrderTest() {
    TTableDefinition definition;
    definition.Fields = {clip_rows::Field("Id", classlib::ftAutoInc, 0),
                         clip_rows::Field("Title", classlib::ftString, 30),
                         clip_rows::Field("Body", classlib::ftMemo, 0)};
    std::uint16_t offset = 25;
    for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
      definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
      definition.Fields[i].Offset = offset;
      offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
    }
    definition.PrimaryIndex = clip_rows::Index("", {kNoteId}, true);
    TDataCursor creator(directory_);
    creator.SetTableName("Notes");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    cursor_.Open("Notes", true);
    for (int id = 1; id <= kNoteRows; ++id) {
      Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
      cursor_.InitRecord(record);
      clip_rows::PutText(cursor_, record, kNoteTitle, TitleOfNote(id));
      const std::string body = BodyOfNote(id);
      cursor_.OpenBlob(kNoteBody, record, kBlobReadWrite, true, true);
      cursor_.PutBlob(kNoteBody, record, 0, body.data(), static_cast<std::int32_t>(body.size()),
                      true);
      cursor_.AppendRecord(record, false, true, false, false, false);
    }
    // Every memo read of the filters is counted.
    TCursorColumnReader& columns = TCursorFilters::Of(cursor_).Columns();
    columns.ReadBlobValue = [this, read = columns.ReadBlobValue](
                                const TFieldDescriptor& field, std::span<const std::uint8_t> record,
                                std::vector<std::span<const std::uint8_t>>& views,
                                std::vector<std::uint8_t>& value) {
      ++memo_reads_;
      return read(field, record, views, value);
    };
  }
  ~FilterOperandOrderTest() override { TCursorFilters::Of(cursor_).DropFilter(nullptr); }

  std::vector<std::int32_t> Shown(const std::string& condition) {
    TCursorFilters& filters = TCursorFilters::Of(cursor_);
    filters.DropFilter(nullptr);
    memo_reads_ = 0;
    TFilter& filter =
        filters.AddFilter(nullptr, condition, nullptr, nullptr, false, true, false, false);
    filters.ActivateFilter(&filter);
    std::vector<std::int32_t> ids;
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    Bytes id(4, 0);
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) {
      cursor_.GetField(kNoteId, record, id);
      ids.push_back(ReadInt32LE(id));
    }
    return ids;
  }

  static std::vector<std::int32_t> Expected(const std::function<bool(int)>& passes) {
    std::vector<std::int32_t> ids;
    for (int id = 1; id <= kNoteRows; ++id) {
      if (passes(id)) ids.push_back(id);
    }
    return ids;
  }
  static int Count(const std::function<bool(int)>& passes) {
    return static_cast<int>(Expected(passes).size());
  }
  void Check(const FilterCase& row) {
    SCOPED_TRACE(row.condition);
    EXPECT_EQ(Shown(row.condition), Expected(row.passes));
    EXPECT_EQ(memo_reads_, Count(row.memo_read));
  }

  testing_support::TempDir dir_;
  TEngineInstance instance_;
  TDataSession& session_ = *instance_.DataEngine().CreateSession();
  TDataDirectory directory_{session_, dir_.str() + "/", "db"};
  TDataCursor cursor_{directory_};
  int memo_reads_ = 0;
};

TEST_F(FilterOperandOrderTest, TitleDecidesBeforeTheMemoIsRead) {
  const FilterCase cases[] = {
      {"Lower(Body) LIKE '%word1%' OR Title = 't0'",
       [](int id) { return BodyHas(id, "Word1") || TitleOfNote(id) == "t0"; },
       [](int id) { return TitleOfNote(id) != "t0"; }},
      {"Body LIKE '%Word2%' AND Title = 't1'",
       [](int id) { return BodyHas(id, "Word2") && TitleOfNote(id) == "t1"; },
       [](int id) { return TitleOfNote(id) == "t1"; }},
      {"NOT (Lower(Body) LIKE '%word3%' OR Lower(Title) LIKE '%2%')",
       [](int id) { return !(BodyHas(id, "Word3") || TitleOfNote(id) == "t2"); },
       [](int id) { return TitleOfNote(id) != "t2"; }},
      // Arithmetic may raise: the written order stays, and every memo is read.
      {"Lower(Body) LIKE '%word1%' OR Id + 0 = 3",
       [](int id) { return BodyHas(id, "Word1") || id == 3; }, [](int) { return true; }},
      // A longer chain: both title tests come before the memo test.
      {"Lower(Body) LIKE '%word1%' OR Title = 't0' OR Id < 0 OR Title = 't1'",
       [](int id) { return BodyHas(id, "Word1") || TitleOfNote(id) != "t2"; },
       [](int id) { return TitleOfNote(id) == "t2"; }},
      // The chain may raise as a whole, its first part alone cannot: that part is ordered.
      {"Lower(Body) LIKE '%word1%' OR Title = 't0' OR Id + 0 = 3",
       [](int id) { return BodyHas(id, "Word1") || TitleOfNote(id) == "t0" || id == 3; },
       [](int id) { return TitleOfNote(id) != "t0"; }},
  };
  for (const FilterCase& row : cases) Check(row);
}

// A memo the condition names more than once (one per term of a search) is read once per
// record, and each record is tested on its own memo, never on the last record's.
TEST_F(FilterOperandOrderTest, MemoNamedTwiceIsReadOncePerRecord) {
  const FilterCase cases[] = {
      {"Lower(Body) LIKE '%rest%' AND NOT Lower(Body) LIKE '%word4%'",
       [](int id) { return !BodyHas(id, "Word4"); }, [](int) { return true; }},
      // The title decides some records before either memo test.
      {"(Title = 't0' OR Lower(Body) LIKE '%word1%') AND Title <> 't2' AND Body LIKE '%rest%'",
       [](int id) {
         return (TitleOfNote(id) == "t0" || BodyHas(id, "Word1")) && TitleOfNote(id) != "t2";
       },
       [](int id) { return TitleOfNote(id) != "t2"; }},
  };
  for (const FilterCase& row : cases) Check(row);
}

}  // namespace
}  // namespace dbe::testing
