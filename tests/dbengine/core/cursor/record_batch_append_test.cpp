// Appending records as one batch: the table comes out as appending them one by one leaves it,
// whether the batch goes in as one write or falls back to single appends, and a refused key
// stores nothing of the batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/core/engine/engine_error.h"
#include "error_code_of.h"
#include "record_batch_fixture.h"

namespace dbe {
namespace record_batch_append_test {

using record_batch::Bytes;
using record_batch::RecordBatchAppendTest;

// Each pass fills two fresh tables with the same rows, one through AppendRecord and one through
// AppendRecords, then compares record count and contents.
TEST_F(RecordBatchAppendTest, StoresWhatSingleAppendsStore) {
  const struct {
    const char* name;
    // Passed to Open for the batch table; false makes AppendRecords fall back to single appends.
    bool batch_allowed;
    std::vector<std::int32_t> before;  // appended one by one first
    std::vector<std::int32_t> batch;
    bool delete_first = false;  // the first record by name deleted before the batch
  } cases[] = {
      {"keys in order", true, {}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"keys out of order", true, {}, {19, 12, 17, 10, 11, 15, 13, 18, 14, 16}},
      {"after rows already there", true, {50, 20, 35}, {60, 61, 62, 21, 36, 63}},
      {"falls back to single appends", false, {50, 20}, {60, 61, 21}},
      {"after a deletion freed a slot", true, {50, 20, 35}, {60, 61, 21}, true},
  };
  // Enough rows in order to split pages of both indexes many times.
  std::vector<std::int32_t> many;
  for (std::int32_t i = 1000; i < 4000; ++i) many.push_back(i);
  std::vector<std::vector<std::int32_t>> batches;
  for (const auto& row : cases) batches.push_back(row.batch);
  // The pass with c equal to the number of cases is the generated one with 3000 rows. It has no
  // entry in cases, so large has to be tested before cases[c] is read.
  for (std::size_t c = 0; c <= std::size(cases); ++c) {
    const bool large = c == std::size(cases);
    SCOPED_TRACE(large ? "many keys in order" : cases[c].name);
    // The passes share one directory, so the pass number keeps the table names apart.
    const std::string id = std::to_string(c);
    Create("single" + id);
    Create("batch" + id);
    TDataCursor single(directory_);
    TDataCursor batch(directory_);
    Open(single, "single" + id, true);
    Open(batch, "batch" + id, large || cases[c].batch_allowed);
    const std::vector<std::int32_t> before = large ? std::vector<std::int32_t>{} : cases[c].before;
    const std::vector<std::int32_t>& rows = large ? many : cases[c].batch;
    // Both tables get the same earlier rows and the same deletion, so a difference at the end
    // points to the append under test.
    for (TDataCursor* cursor : {&single, &batch}) {
      for (std::int32_t number : before) {
        Bytes record = Rows(*cursor, {number});
        cursor->AppendRecord(record, false, false, false, true, false);
      }
      if (!large && cases[c].delete_first) {
        Bytes first(static_cast<std::size_t>(cursor->GetRecordSize()));
        cursor->SetIndexNumber(0);
        cursor->SetToBegin();
        ASSERT_EQ(cursor->GetNextRecord(first), 0);
        cursor->DeleteRecord(first, true);
      }
    }
    Bytes single_rows = Rows(single, rows);
    const auto size = static_cast<std::size_t>(single.GetRecordSize());
    // The records lie back to back in one buffer, so stepping by the record size cuts out one at a
    // time.
    for (std::size_t at = 0; at < single_rows.size(); at += size) {
      single.AppendRecord(std::span(single_rows).subspan(at, size), false, false, false, true,
                          false);
    }
    Bytes batch_rows = Rows(batch, rows);
    batch.AppendRecords(batch_rows, size, false);
    // In the last listed case three rows before, three in the batch and one deleted make 3 + 3 - 1
    // = 5.
    const std::size_t deleted = !large && cases[c].delete_first ? 1 : 0;
    EXPECT_EQ(batch.GetTableRecordCount(),
              static_cast<std::int32_t>(before.size() + rows.size() - deleted));
    EXPECT_EQ(Contents(batch), Contents(single));
  }
}

TEST_F(RecordBatchAppendTest, ARefusedKeyStoresNothingOfTheBatch) {
  for (const bool batch_allowed : {true, false}) {
    SCOPED_TRACE(batch_allowed ? "one write" : "single appends");
    const std::string table = batch_allowed ? "one" : "single";
    Create(table);
    TDataCursor cursor(directory_);
    Open(cursor, table, batch_allowed);
    Bytes first = Rows(cursor, {5, 6});
    cursor.AppendRecords(first, static_cast<std::size_t>(cursor.GetRecordSize()), false);
    const std::vector<std::string> stored = Contents(cursor);
    // 6 is already stored and comes third in the batch, after 7 and 8. A write that kept the rows
    // ahead of the refused one would show up in Contents.
    Bytes rows = Rows(cursor, {7, 8, 6, 9});
    EXPECT_EQ(CodeOf([&] {
                cursor.AppendRecords(rows, static_cast<std::size_t>(cursor.GetRecordSize()),
                                     false);
              }),
              LEDRA_KEYVIOL);
    // Unchanged contents are checked for the one-write path. Single appends can have stored 7 and
    // 8 before 6 is refused, so there the error code alone is checked.
    if (batch_allowed) {
      EXPECT_EQ(Contents(cursor), stored);
    }
  }
}

}  // namespace record_batch_append_test
}  // namespace dbe
