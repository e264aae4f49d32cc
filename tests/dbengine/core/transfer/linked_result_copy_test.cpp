// The linked copy of a result: emptied and refilled with the source's rows (NULLs and memo
// contents included) under their RecordIDs and hashes, with the source's last auto-increment
// value, progress reported by both; a copy that may not be emptied refuses with its code and keeps its rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/transfer/blob_field_bytes.h"
#include "dbengine/core/cursor/linked_result.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "error_code_of.h"
#include "transfer_table_fixture.h"

namespace dbe {
namespace {

class LinkedResultCopyTest : public TransferTableTest {
 protected:
  LinkedResultCopyTest() {
    CreateTable("Notes");
    CreateTable("Result");
    notes_.Open("Notes", false);
  }

  // Links to the source a copy of the table, opened in a session of its own.
  TDataCursor& Link(TDataCursor& source, bool exclusive, bool read_only,
                    const std::string& table = "Result") {
    auto linked = std::make_unique<TLinkedResult>(engine_, "db", dir_.str() + "/");
    TDataCursor& cursor = linked->Cursor();
    cursor.ReadOnly = read_only;
    cursor.ResultSetRecords = true;
    cursor.Open(table, exclusive);
    source.SetLinkedResult(std::move(linked));
    return cursor;
  }

  // A row with a memo of the contents given (none: NULL) and the name.
  void AppendWithMemo(TDataCursor& cursor, const std::string& name,
                      const std::optional<TBytes>& memo) {
    TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.InitRecord(record);
    cursor.PutField(kName, record, std::span<const std::uint8_t>(TextBytes(name)));
    if (memo) WriteBlobFieldBytes(cursor, record, cursor.GetFieldDesc(kMemo), *memo);
    cursor.AppendRecord(record, false, true, false, false, false);
  }

  // Per row: RecordID and RecordHash, then the memo's contents (none for NULL).
  static std::vector<std::pair<TBytes, std::optional<TBytes>>> IdsAndMemos(TDataCursor& cursor) {
    std::vector<std::pair<TBytes, std::optional<TBytes>>> rows;
    const TFieldDescriptor& memo = cursor.GetFieldDesc(kMemo);
    TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    TBytes reference(static_cast<std::size_t>(FieldValueBytes(memo)));
    cursor.SetToBegin();
    while (cursor.GetNextRecord(record) == 0) {
      TBytes ids(record.begin() + 5, record.begin() + kRecordPrefixSize);
      if (cursor.GetField(kMemo, record, reference)) {
        rows.emplace_back(ids, std::nullopt);
      } else {
        rows.emplace_back(ids, ReadBlobFieldBytes(cursor, record, memo));
      }
    }
    return rows;
  }

  TDataCursor notes_{directory_};
};

TEST_F(LinkedResultCopyTest, TheCopyHoldsTheSourceRowsAfterwards) {
  TBytes long_memo(9000);
  for (std::size_t i = 0; i < long_memo.size(); ++i) {
    long_memo[i] = static_cast<std::uint8_t>('a' + i % 19);
  }
  struct {
    const char* name;
    std::int32_t source_rows;
    std::int32_t stale_rows;  // in the copy before
  } const cases[] = {
      {"rows into an empty copy", 4, 0},
      {"rows replace stale rows", 4, 3},
      {"an empty source empties the copy", 0, 2},
  };
  std::int32_t run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string suffix = std::to_string(++run);
    CreateTable("Source" + suffix);
    CreateTable("Result" + suffix);
    TDataCursor source(directory_);
    source.Open("Source" + suffix, false);
    // Names, memos of several blocks, one byte, nothing and NULL, other fields NULL.
    const std::optional<TBytes> memos[] = {long_memo, TBytes{'x'}, TBytes{}, std::nullopt};
    for (std::int32_t row = 0; row < c.source_rows; ++row) {
      AppendWithMemo(source, "row " + std::to_string(row), memos[row % 4]);
    }
    Append(source, {});
    source.Table()->DataFile().State().SetLastAutoInc(41);
    source.FlushBuffers(true, false, true, false, false);
    TDataCursor& copy = Link(source, true, false, "Result" + suffix);
    for (std::int32_t row = 0; row < c.stale_rows; ++row) {
      AppendWithMemo(copy, "stale", TBytes{'s', 't'});
    }

    // The save reports on the source, the load on the copy.
    std::vector<std::int32_t> saved;
    std::vector<std::int32_t> loaded;
    const TProgressCallback note = [](void* data, std::int32_t percent) {
      static_cast<std::vector<std::int32_t>*>(data)->push_back(percent);
    };
    source.SetProgressCallback(&saved, note);
    copy.SetProgressCallback(&loaded, note);
    source.CopyToLinkedCursor();
    ASSERT_FALSE(saved.empty());
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(saved.back(), 100);
    EXPECT_EQ(loaded.back(), 100);

    EXPECT_EQ(ReadAll(copy), ReadAll(source));
    EXPECT_EQ(IdsAndMemos(copy), IdsAndMemos(source));
    EXPECT_EQ(copy.GetRecordCount(), c.source_rows + 1);
    EXPECT_EQ(copy.Table()->DataFile().State().LastAutoInc(), 41);
    EXPECT_TRUE(copy.ResultSetRecords);
    // A second refresh gives the same rows again, not twice.
    source.CopyToLinkedCursor();
    EXPECT_EQ(IdsAndMemos(copy), IdsAndMemos(source));
  }
}

TEST_F(LinkedResultCopyTest, ACopyThatMayNotBeEmptiedRefusesAndKeepsItsRows) {
  struct {
    const char* name;
    bool exclusive;
    bool read_only;
    TErrorCode code;
  } const cases[] = {
      {"shared copy", false, false, LEDRA_NEEDEXCLACCESS},
      {"read-only copy", true, true, LEDRA_OSEACCES},
  };
  AppendWithMemo(notes_, "source", TBytes{'m'});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TDataCursor writer(directory_);
      writer.Open("Result", false);
      if (writer.GetRecordCount() == 0) AppendWithMemo(writer, "kept", TBytes{'k'});
    }
    TDataCursor& copy = Link(notes_, c.exclusive, c.read_only);
    const auto before = IdsAndMemos(copy);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(CodeOf([&] { notes_.CopyToLinkedCursor(); }), c.code);
    EXPECT_EQ(IdsAndMemos(copy), before);
    EXPECT_TRUE(copy.ResultSetRecords);
    notes_.FreeLinkedCursor();
  }
}

TEST_F(LinkedResultCopyTest, WithoutAnOpenLinkedCursorThereIsNothingToCopyTo) {
  EXPECT_THROW(notes_.CopyToLinkedCursor(), std::logic_error);
  Link(notes_, true, false).Close();
  EXPECT_THROW(notes_.CopyToLinkedCursor(), std::logic_error);
  Link(notes_, true, false);
  notes_.Close();  // frees the linked copy with its session
  EXPECT_EQ(notes_.LinkedCursor(), nullptr);
  EXPECT_THROW(notes_.CopyToLinkedCursor(), std::logic_error);
}

}  // namespace
}  // namespace dbe
