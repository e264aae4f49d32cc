// A cursor on a fresh table of clip rows in a temporary folder, with the rows kept beside it,
// and helpers that read what a filtered cursor shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

using clip_rows::ClipRow;

// Stands the cursor on the record of its view that holds the id (clip_rows::IdOf) and returns
// the record read, locked for a modify when lock is set.
inline std::vector<std::uint8_t> LocateById(TDataCursor& cursor, std::int32_t id, bool lock) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.SetToBegin();
  while (cursor.GetNextRecord(record) == 0) {
    if (clip_rows::IdOf(cursor, record) != id) continue;
    EXPECT_EQ(cursor.GetCurrentRecord(record, lock), 0);
    return record;
  }
  ADD_FAILURE() << "no record " << id << " in view";
  return record;
}

// A table of clip rows with a cursor on it (exclusive: the tests are its only user).
struct ClipTable {
  explicit ClipTable(std::int32_t row_count, bool exclusive = true) {
    TDataCursor creator(directory);
    creator.SetTableName("Clips");
    creator.Exclusive = true;
    TTableDefinition definition = clip_rows::Definition(120, 40);
    definition.TextIndex.FieldCount = 1;
    definition.TextIndex.FieldNumbers[0] = clip_rows::kClipText;
    creator.CreateTable(definition, false, false);
    cursor.Open("Clips", exclusive);
    rows = clip_rows::MakeRows(row_count, 120, 40, 20261213);
    for (const ClipRow& row : rows) clip_rows::Append(cursor, row);
  }

  testing_support::TempDir dir;
  TEngineInstance instance;
  TDataEngine& engine = instance.DataEngine();
  TDataSession& session = *engine.CreateSession();
  TDataDirectory directory{session, dir.str() + "/", "db"};
  TDataCursor cursor{directory};
  std::vector<ClipRow> rows;
};

class FilterTest : public ::testing::Test {
 protected:
  explicit FilterTest(ClipTable& table) : table_(table) {}
  void TearDown() override {
    Filters().DropFilter(nullptr);
    Filters().OptimizeFilters = true;
    engine_.FilterIndexThreshold = 1;
    cursor_.SetIndexNumber(0);
  }

  TCursorFilters& Filters() { return TCursorFilters::Of(cursor_); }

  TFilter& AddActive(const std::string& text, bool case_insensitive = false,
                     bool no_partial = false) {
    TFilter& filter =
        Filters().AddFilter(nullptr, text, nullptr, nullptr, false, true, case_insensitive,
                            no_partial);
    Filters().ActivateFilter(&filter);
    return filter;
  }

  // The ids the cursor shows from its first record on, in its order.
  std::vector<std::int32_t> Shown() {
    std::vector<std::int32_t> ids;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) ids.push_back(clip_rows::IdOf(cursor_, record));
    return ids;
  }

  // The ids of the rows that pass, in the order of the index.
  std::vector<std::int32_t> Expected(const std::function<bool(const ClipRow&)>& passes,
                                     std::int32_t index_number) const {
    std::vector<const ClipRow*> kept;
    for (const ClipRow& row : rows_) {
      if (passes(row)) kept.push_back(&row);
    }
    const auto by = [index_number](const ClipRow* a, const ClipRow* b) {
      switch (index_number) {
        case clip_rows::kByTitle:
          return a->title != b->title ? a->title < b->title : a->id < b->id;
        case clip_rows::kBySizeDescending:
          return a->size != b->size ? a->size > b->size : a->id < b->id;
        case clip_rows::kByParent:
          return a->parent != b->parent ? a->parent < b->parent : a->id < b->id;
        case clip_rows::kByRating:
          return a->rating != b->rating ? a->rating < b->rating : a->id < b->id;
        default: return a->id < b->id;
      }
    };
    std::sort(kept.begin(), kept.end(), by);
    std::vector<std::int32_t> ids;
    for (const ClipRow* row : kept) ids.push_back(row->id);
    return ids;
  }

  ClipRow* RowById(std::int32_t id) {
    for (ClipRow& row : rows_) {
      if (row.id == id) return &row;
    }
    return nullptr;
  }

  ClipTable& table_;
  TDataCursor& cursor_ = table_.cursor;
  TDataEngine& engine_ = table_.engine;
  std::vector<ClipRow>& rows_ = table_.rows;
};

// Tests that only read share one table of the suite's.
class SharedTableTest : public FilterTest {
 protected:
  SharedTableTest() : FilterTest(*shared_) {}
  static void SetUpTestSuite() { shared_ = std::make_unique<ClipTable>(240); }
  static void TearDownTestSuite() { shared_.reset(); }

 private:
  inline static std::unique_ptr<ClipTable> shared_;
};

// Tests that change records get a small table of their own.
struct OwnedClipTable {
  std::unique_ptr<ClipTable> owned = std::make_unique<ClipTable>(80, false);
};

class OwnTableTest : private OwnedClipTable, public FilterTest {
 protected:
  OwnTableTest() : FilterTest(*owned) {}
};

}  // namespace dbe::testing
