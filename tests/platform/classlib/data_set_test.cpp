// The dataset framework through an in-memory dataset: event order, state errors, navigation,
// Locate and Lookup, bookmarks, the post error handler's actions.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memory_data_set.h"
#include "platform/classlib/abort_exception.h"

namespace classlib_test {
namespace {

using namespace classlib;

// The third value of a string field is its size: Title holds 30 characters, and a longer text is
// cut to that length on assignment.
std::vector<FieldSpec> ClipSpecs() {
  return {{"Index", ftInteger}, {"Title", ftString, 30}, {"Stamp", ftDateTime}, {"Flag", ftBoolean}};
}

// Gives each test an open dataset of five rows, Index 10 to 50 with "Title 1" to "Title 5". The
// table-driven tests call SetUp again for each case, which replaces the whole dataset, so rows,
// state and event handlers of one case do not reach the next.
class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_set = std::make_unique<MemoryDataSet>(ClipSpecs());
    data_set->Open();
    for (int i = 1; i <= 5; ++i) AddRow(i * 10, "Title " + std::to_string(i));
  }

  // Stamp and Flag are left unset and so stay null in the five rows; the null key case of
  // LocateAndLookup depends on that.
  void AddRow(int index, const std::string& title) {
    data_set->Append();
    data_set->FieldByName("Index").SetAsInteger(index);
    data_set->FieldByName("Title").SetAsString(title);
    data_set->Post();
  }

  void Record(TDataSetNotifyEvent& event, const std::string& name) {
    // The name is captured by value because the parameter may refer to a temporary string that is
    // gone long before the event fires.
    event = [this, name](TDataSet&) { log.push_back(name); };
  }

  // The handlers belong to the current dataset object, so this has to run again after each SetUp.
  void RecordAllEvents() {
    Record(data_set->BeforeInsert, "BeforeInsert");
    Record(data_set->AfterInsert, "AfterInsert");
    Record(data_set->BeforeEdit, "BeforeEdit");
    Record(data_set->AfterEdit, "AfterEdit");
    Record(data_set->BeforePost, "BeforePost");
    Record(data_set->AfterPost, "AfterPost");
    Record(data_set->BeforeCancel, "BeforeCancel");
    Record(data_set->AfterCancel, "AfterCancel");
    Record(data_set->BeforeDelete, "BeforeDelete");
    Record(data_set->AfterDelete, "AfterDelete");
    Record(data_set->BeforeScroll, "BeforeScroll");
    Record(data_set->AfterScroll, "AfterScroll");
    Record(data_set->OnNewRecord, "OnNewRecord");
  }

  // Walks the rows with the dataset's own cursor and leaves it at the end, so a caller that needs
  // a position must move there afterwards. Eof turns true only when Next finds no further row, not
  // on reaching the last one; otherwise the loop would miss the last title.
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (data_set->First(); !data_set->Eof(); data_set->Next()) {
      titles.push_back(data_set->FieldByName("Title").AsString());
    }
    return titles;
  }

  std::unique_ptr<MemoryDataSet> data_set;
  std::vector<std::string> log;
};

// Runs each operation on a fresh dataset and compares the complete event sequence. Append and
// Insert move to a new record, so their scroll events are nested inside the insert events; Edit
// stays on its row and fires none.
TEST_F(DataSetTest, EventOrderOfEachOperation) {
  struct Case {
    const char* name;
    std::function<void(TDataSet&)> run;
    std::vector<std::string> events;
  } cases[] = {
      {"append and post",
       [](TDataSet& d) {
         d.Append();
         d.FieldByName("Index").SetAsInteger(99);
         d.Post();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost",
        "AfterPost"}},
      {"insert and cancel",
       [](TDataSet& d) {
         d.Insert();
         d.Cancel();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
        "BeforeCancel", "AfterCancel"}},
      {"edit and post",
       [](TDataSet& d) {
         d.Edit();
         d.FieldByName("Title").SetAsString("x");
         d.Post();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
      {"delete", [](TDataSet& d) { d.Delete(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"unmodified edit left by navigation",
       [](TDataSet& d) {
         // Nothing is written between Edit and Next, so leaving the row cancels the edit instead
         // of posting it, and the cancel events come before the scroll events.
         d.Edit();
         d.Next();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SetUp();
    // Comes after SetUp for two reasons: SetUp has just replaced the dataset that held the old
    // handlers, and the posts that fill the rows must stay out of the log.
    RecordAllEvents();
    // The log belongs to the fixture, not to the dataset, so it still holds the events of the case
    // before.
    log.clear();
    row.run(*data_set);
    EXPECT_EQ(log, row.events);
    EXPECT_EQ(data_set->State(), dsBrowse);
  }
}

// Follows the current record through insert, cancel and delete. The steps build on one another, so
// a change to one shifts the positions and titles expected later.
TEST_F(DataSetTest, PostedRowsAndCancelledChanges) {
  data_set->First();
  data_set->Next();
  // Insert puts the new row in front of the current one. The cursor is on "Title 2" at position 2,
  // so the new row takes RecNo 2 and "Title 2" moves to 3.
  data_set->Insert();
  data_set->FieldByName("Title").SetAsString("inserted");
  data_set->Post();
  EXPECT_EQ(data_set->FieldByName("Title").AsString(), "inserted");
  EXPECT_EQ(data_set->RecNo(), 2);

  data_set->Edit();
  data_set->FieldByName("Title").SetAsString("changed");
  EXPECT_TRUE(data_set->Modified());
  data_set->Cancel();
  EXPECT_EQ(data_set->FieldByName("Title").AsString(), "inserted");

  // Append leaves the inserted row for a new record at the end; cancelling it returns to the row
  // that was current before.
  data_set->Append();
  data_set->Cancel();
  EXPECT_EQ(data_set->FieldByName("Title").AsString(), "inserted");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Title 1", "inserted", "Title 2", "Title 3",
                                                "Title 4", "Title 5"}));

  data_set->Last();
  // With no row after the deleted one, the cursor falls back to the new last row, "Title 4".
  // Deleting the first row below goes the other way, to the row that follows it.
  data_set->Delete();
  EXPECT_EQ(data_set->FieldByName("Title").AsString(), "Title 4");
  data_set->First();
  data_set->Delete();
  EXPECT_EQ(data_set->FieldByName("Title").AsString(), "inserted");
  // Five rows, one inserted and two deleted make four; the cancelled Append adds nothing.
  EXPECT_EQ(data_set->RecordCount(), 4);
}

// Each case must raise EDatabaseError with exactly the given text, so rewording a message in the
// framework breaks this table.
TEST_F(DataSetTest, StateErrorsCarryTheFrameworkMessages) {
  struct Case {
    const char* name;
    std::function<void(MemoryDataSet&)> run;
    std::string message;
  } cases[] = {
      {"post while browsing", [](MemoryDataSet& d) { d.Post(); },
       "Dataset not in edit or insert mode"},
      {"field write while browsing",
       [](MemoryDataSet& d) { d.FieldByName("Title").SetAsString("x"); },
       "Dataset not in edit or insert mode"},
      {"unknown field", [](MemoryDataSet& d) { d.FieldByName("Nope"); },
       "Field 'Nope' not found"},
      {"navigation on a closed dataset",
       [](MemoryDataSet& d) {
         d.Close();
         d.First();
       },
       "Cannot perform this operation on a closed dataset"},
      {"delete on an empty dataset",
       [](MemoryDataSet& d) {
         while (!d.IsEmpty()) d.Delete();
         // The loop before has removed the last row, so this extra call is the one that raises the
         // error.
         d.Delete();
       },
       "Cannot perform this operation on an empty dataset"},
      {"edit of a read-only dataset",
       [](MemoryDataSet& d) {
         d.read_only = true;
         d.Edit();
       },
       "Cannot modify a read-only dataset"},
      {"read-only field",
       [](MemoryDataSet& d) {
         // The read-only mark on a field does not stop Edit; the error comes at the write, and it
         // names the field.
         d.FieldByName("Title").SetReadOnly(true);
         d.Edit();
         d.FieldByName("Title").SetAsString("x");
       },
       "Field 'Title' cannot be modified"},
      {"integer out of range",
       [](MemoryDataSet& d) {
         d.Edit();
         // The 64-bit setter can carry a value that the 32-bit field cannot hold. 5000000000 is
         // above 2147483647, so it is refused with the range in the message instead of being
         // truncated.
         d.FieldByName("Index").SetAsLargeInt(5000000000);
       },
       "5000000000 is not a valid value for field 'Index'. The allowed range is -2147483648 to "
       "2147483647"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Some cases close, empty or lock the dataset, which would make the following ones fail with a
    // different message.
    SetUp();
    try {
      row.run(*data_set);
      // Reached only when the case raised nothing; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& error) {
      EXPECT_EQ(error.Message(), row.message);
    }
  }
}

TEST_F(DataSetTest, RequiredFieldStopsThePost) {
  // The last value of the field spec marks the field as required.
  MemoryDataSet required({{"Name", ftString, 10, true}});
  required.Open();
  required.Append();
  try {
    required.Post();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Field 'Name' must have a value");
  }
  // A refused post keeps the new record open, so the value can be filled in and the same record
  // posted again. The count of 1 at the end shows that the failed attempt stored no row.
  EXPECT_EQ(required.State(), dsInsert);
  required.FieldByName("Name").SetAsString("x");
  required.Post();
  EXPECT_EQ(required.RecordCount(), 1);
}

// MoveBy returns the number of rows really moved, which can be less than asked for at either end.
TEST_F(DataSetTest, NavigationEndsAndMoveByCounts) {
  data_set->First();
  EXPECT_TRUE(data_set->Bof());
  EXPECT_EQ(data_set->MoveBy(-3), 0);
  EXPECT_EQ(data_set->MoveBy(3), 3);
  EXPECT_EQ(data_set->RecNo(), 4);
  // From row 4 of 5 only one step is possible, so the result is 1; running into the end also sets
  // Eof while the cursor stays on the last row.
  EXPECT_EQ(data_set->MoveBy(10), 1);
  EXPECT_TRUE(data_set->Eof());
  EXPECT_EQ(data_set->FieldByName("Index").AsInteger(), 50);
  // Eof is no position behind the last row: one step back from it gives Index 40, not 50 again.
  data_set->Prior();
  EXPECT_EQ(data_set->FieldByName("Index").AsInteger(), 40);
  data_set->Last();
  EXPECT_TRUE(data_set->Eof());
  EXPECT_FALSE(data_set->Bof());

  // An open dataset without rows is at both ends at once, and reading a field gives null instead
  // of an error.
  MemoryDataSet empty(ClipSpecs());
  empty.Open();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(empty.FieldByName("Title").IsNull());
}

// Locate moves to the first matching row and leaves the cursor alone when there is none; Lookup
// only fetches a value from the match.
TEST_F(DataSetTest, LocateAndLookup) {
  struct Case {
    const char* name;
    // Field names are separated by semicolons and matched without regard to case, as "title"
    // shows. With several names the key is a list holding one value per name, in the same order.
    std::string fields;
    TVariant values;
    TLocateOptions options;
    int expected_index;  // 0: not found
  } cases[] = {
      {"integer by text", "Index", TVariant("40"), 0, 40},
      {"integer by number", "Index", TVariant(20), 0, 20},
      {"text exact", "Title", TVariant("Title 3"), 0, 30},
      {"text other case", "Title", TVariant("TITLE 3"), 0, 0},
      {"text case-insensitive", "Title", TVariant("TITLE 3"), loCaseInsensitive, 30},
      {"partial key", "Title", TVariant("Title 5"), loPartialKey, 50},
      {"partial prefix", "title", TVariant("tit"), loPartialKey | loCaseInsensitive, 10},
      {"prefix without the option", "Title", TVariant("Tit"), 0, 0},
      {"two fields", "Index;Title", TVariant(std::vector<TVariant>{TVariant(50), TVariant("Title 5")}),
       0, 50},
      {"two fields, one differs", "Index;Title",
       TVariant(std::vector<TVariant>{TVariant(50), TVariant("Title 4")}), 0, 0},
      {"null key", "Stamp", TVariant::Null(), 0, 10},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    data_set->First();
    // Starting on the second row tells two things apart: a hit on Index 10 shows that the search
    // covers rows before the cursor, and a miss has to leave Index at 20.
    data_set->Next();  // on 20
    const bool found = data_set->Locate(row.fields, row.values, row.options);
    EXPECT_EQ(found, row.expected_index != 0);
    EXPECT_EQ(data_set->FieldByName("Index").AsInteger(), found ? row.expected_index : 20);
  }

  data_set->First();
  EXPECT_EQ(data_set->Lookup("Index", TVariant(30), "Title"), TVariant("Title 3"));
  // No row has Index 31, and Lookup reports that with a null value, not with an error.
  EXPECT_TRUE(data_set->Lookup("Index", TVariant(31), "Title").IsNull());
  EXPECT_EQ(data_set->FieldByName("Index").AsInteger(), 10);
  data_set->Next();  // the framework stands on the record after the current one again
  EXPECT_EQ(data_set->FieldByName("Index").AsInteger(), 20);
}

// A bookmark names a row, not a row number, so it survives changes to other rows and becomes
// invalid when its own row is deleted.
TEST_F(DataSetTest, BookmarksRoundTrip) {
  data_set->First();
  data_set->MoveBy(2);
  const TBookmark third = data_set->GetBookmark();
  ASSERT_FALSE(third.empty());
  data_set->Last();
  const TBookmark last = data_set->GetBookmark();
  // The comparison follows row order: the earlier row gives a negative result, the same row zero.
  EXPECT_LT(data_set->CompareBookmarks(third, last), 0);
  EXPECT_EQ(data_set->CompareBookmarks(third, third), 0);
  data_set->GotoBookmark(third);
  EXPECT_EQ(data_set->FieldByName("Index").AsInteger(), 30);
  EXPECT_TRUE(data_set->BookmarkValid(third));

  data_set->Delete();
  EXPECT_FALSE(data_set->BookmarkValid(third));
  EXPECT_THROW(data_set->GotoBookmark(third), EDatabaseError);
  data_set->Append();
  EXPECT_TRUE(data_set->GetBookmark().empty());  // a new record has no position yet
  data_set->Cancel();
  // Deleting the third row moved this one from position 5 to 4, yet its bookmark still leads to
  // Index 50.
  data_set->GotoBookmark(last);
  EXPECT_EQ(data_set->FieldByName("Index").AsInteger(), 50);
}

// A failed post asks OnPostError what to do: daFail raises the database error, daAbort raises
// EAbort instead, and daRetry posts again. Without success the dataset stays in dsInsert with the
// record unsaved.
TEST_F(DataSetTest, PostErrorActions) {
  struct Case {
    const char* name;
    TDataAction action;
    bool raises_database_error;
    bool raises_abort;
    int attempts;
    TDataSetState state_after;
  } cases[] = {
      {"fail", daFail, true, false, 1, dsInsert},
      {"abort", daAbort, false, true, 1, dsInsert},
      {"retry", daRetry, false, false, 2, dsBrowse},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SetUp();
    std::string seen;
    // The handler refers to locals of this loop pass. That holds because the next SetUp replaces
    // the dataset, and the handler with it, before another post runs.
    data_set->OnPostError = [&](TDataSet&, EDatabaseError& error, TDataAction& action) {
      seen = error.Message();
      action = row.action;
    };
    data_set->Append();
    data_set->FieldByName("Index").SetAsInteger(77);
    // Set once the five posts of SetUp are done, so that only the Post below fails and is counted.
    // One failure lets the second attempt of the retry case succeed, which gives 2 attempts.
    data_set->failing_posts = 1;
    data_set->post_attempts = 0;
    bool database_error = false;
    bool abort = false;
    try {
      data_set->Post();
    } catch (const EAbort&) {
      abort = true;
    } catch (const EDatabaseError&) {
      database_error = true;
    }
    EXPECT_EQ(seen, "Post failed");
    EXPECT_EQ(database_error, row.raises_database_error);
    EXPECT_EQ(abort, row.raises_abort);
    EXPECT_EQ(data_set->post_attempts, row.attempts);
    EXPECT_EQ(data_set->State(), row.state_after);
    // The sixth row is stored only when the retry succeeds; otherwise the five rows from SetUp
    // remain.
    EXPECT_EQ(data_set->RowCount(), row.state_after == dsBrowse ? 6u : 5u);
  }
}

// Checks the raw bytes that GetData delivers as well as the converted values, since code reading
// record buffers directly depends on these sizes and encodings.
TEST_F(DataSetTest, FieldValuesKeepTheirNativeLayouts) {
  data_set->First();
  data_set->Edit();
  data_set->FieldByName("Stamp").SetAsDateTime(EncodeDate(2024, 1, 2) + EncodeTime(0, 0, 1, 500));
  data_set->FieldByName("Flag").SetAsBoolean(true);
  // A date and time takes 8 bytes: a double counting milliseconds, with 0001-01-01 as day 1. The
  // half past the first second of 2024-01-02 therefore adds 1500 to the whole days.
  std::vector<std::uint8_t> stamp(8);
  ASSERT_TRUE(data_set->FieldByName("Stamp").GetData(stamp));
  double msecs;
  std::memcpy(&msecs, stamp.data(), 8);
  EXPECT_EQ(msecs, 738887.0 * 86400000.0 + 1500.0);  // day 738887 is 2024-01-02
  // A Boolean takes two bytes, with the low byte first: true is 1, 0.
  std::vector<std::uint8_t> flag(2);
  ASSERT_TRUE(data_set->FieldByName("Flag").GetData(flag));
  EXPECT_EQ(flag, (std::vector<std::uint8_t>{1, 0}));
  data_set->Post();
  EXPECT_EQ(data_set->FieldByName("Flag").AsString(), "True");
  EXPECT_EQ(data_set->FieldByName("Stamp").AsDateTime(),
            EncodeDate(2024, 1, 2) + EncodeTime(0, 0, 1, 500));
  data_set->Edit();
  // 40 characters go in and 30 remain, the size of Title; the surplus is dropped without an error.
  data_set->FieldByName("Title").SetAsString(std::string(40, 'x'));
  EXPECT_EQ(data_set->FieldByName("Title").AsString(), std::string(30, 'x'));
  // Clear makes the field null, which both the field and its variant value report.
  data_set->FieldByName("Title").Clear();
  EXPECT_TRUE(data_set->FieldByName("Title").IsNull());
  EXPECT_TRUE(data_set->FieldByName("Title").Value().IsNull());
  data_set->Cancel();
}

}  // namespace
}  // namespace classlib_test
