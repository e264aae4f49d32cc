// Searching through the filters without filtering (FindFirst, FindNext, FindLast, FindPrior)
// and putting the filter state and range aside and back.
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/table_component.h"
#include "platform/classlib/data_source.h"

namespace dbc {
namespace {

// Tests start with an open, unfiltered table on nine rows. Hits equals the row number, so a Hits
// value identifies a record in the expectations.
class SearchTest : public ComponentTest {
 protected:
  SearchTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
    CreateParentNotes(notes_, "Notes", 9);  // ParentId 2 3 1 2 3 1 2 3 1
  }

  int Hits() { return notes_.FieldByName("Hits").AsInteger(); }

  TLEDRADatabase database_;
  TLEDRATable notes_;
};

enum Step { kFirst, kNext, kLast, kPrior };

// Turns a step into the matching call so that a walk can be written as a table of cases.
bool Find(TLEDRATable& table, Step step) {
  switch (step) {
    case kFirst: return table.FindFirst();
    case kNext: return table.FindNext();
    case kLast: return table.FindLast();
    case kPrior: return table.FindPrior();
  }
  // Reached only by a value outside the enumerators.
  return false;
}

TEST_F(SearchTest, FindStepsThroughTheRowsTheFilterPasses) {
  // The text is set but Filtered stays off: the Find calls use it, while plain navigation ignores
  // it.
  notes_.SetFilterText("ParentId = 2");  // Hits 1, 4, 7
  struct Case {
    const char* name;
    Step step;
    bool found;
    int hits;  // the current record afterwards
  };
  // The rows are one continuous walk, so their order matters. A failed search stays where it was:
  // after the miss at 7, the prior match is 4.
  const Case cases[] = {
      {"first", kFirst, true, 1},   {"next", kNext, true, 4},    {"next", kNext, true, 7},
      {"past the end", kNext, false, 7}, {"prior", kPrior, true, 4}, {"prior", kPrior, true, 1},
      {"before the start", kPrior, false, 1}, {"last", kLast, true, 7}, {"prior", kPrior, true, 4},
  };
  int scrolls = 0;
  notes_.AfterScroll = [&](classlib::TDataSet&) { ++scrolls; };
  int found = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Find(notes_, row.step), row.found);
    EXPECT_EQ(Hits(), row.hits);
    found += row.found ? 1 : 0;
  }
  // Seven of the nine steps find a record, so seven scroll events are expected; the two misses
  // raise none.
  EXPECT_EQ(scrolls, found);  // only a search that found scrolls
  // The dataset stays unfiltered: plain navigation sees every record.
  EXPECT_FALSE(notes_.Filtered());
  EXPECT_EQ(notes_.RecordCount(), 9);
  // The walk ended on Hits 4. The next record, 5, has ParentId 3, which the filter text would have
  // rejected.
  notes_.Next();
  EXPECT_EQ(Hits(), 5);
}

TEST_F(SearchTest, FindHeedsTheFilterEventAndAnActiveFilter) {
  // Of the values 1 to 9 only 4 and 8 pass, so the third search finds nothing.
  notes_.SetOnFilterRecord([](classlib::TDataSet& data_set, bool& accept) {
    accept = data_set.FieldByName("Hits").AsInteger() % 4 == 0;
  });
  EXPECT_TRUE(notes_.FindFirst());
  EXPECT_EQ(Hits(), 4);
  EXPECT_TRUE(notes_.FindNext());
  EXPECT_EQ(Hits(), 8);
  EXPECT_FALSE(notes_.FindNext());

  // With the handler removed, the text alone decides in the second half.
  notes_.SetOnFilterRecord(nullptr);
  notes_.SetFilterText("ParentId = 3");  // Hits 2, 5, 8
  notes_.SetFiltered(true);
  EXPECT_TRUE(notes_.FindLast());
  EXPECT_EQ(Hits(), 8);
  EXPECT_TRUE(notes_.FindPrior());
  EXPECT_EQ(Hits(), 5);
  // Searching with an active filter must leave that filter switched on.
  EXPECT_TRUE(notes_.Filtered());
  EXPECT_EQ(Column(notes_, "Hits"), (std::vector<int>{2, 5, 8}));
}

// The event's answer may change with nothing written to the table: the next walk asks again.
TEST_F(SearchTest, TheFilterEventIsAskedAgainAtTheNextRead) {
  int highest = 9;
  // The limit is captured by reference, so the test changes the handler's answer between reads
  // without calling the table.
  notes_.SetOnFilterRecord([&highest](classlib::TDataSet& data_set, bool& accept) {
    accept = data_set.FieldByName("Hits").AsInteger() <= highest;
  });
  notes_.SetFiltered(true);
  EXPECT_EQ(Column(notes_, "Hits").size(), 9u);
  highest = 3;
  EXPECT_EQ(Column(notes_, "Hits"), (std::vector<int>{1, 2, 3}));
  // No row passes now, so First ends at the end of the data.
  highest = 0;
  notes_.First();
  EXPECT_TRUE(notes_.Eof());
  highest = 9;
  EXPECT_EQ(Column(notes_, "Hits").size(), 9u);
}

TEST_F(SearchTest, SaveAndClearFiltersThenRestoreGivesTheSameRowsAndRange) {
  notes_.SetIndexName("ByParent");
  notes_.SetRangeStart();
  notes_.SetKeyFieldCount(1);
  notes_.FieldByName("ParentId").SetAsInteger(1);
  notes_.SetRangeEnd();
  notes_.SetKeyFieldCount(1);
  notes_.FieldByName("ParentId").SetAsInteger(2);
  notes_.ApplyRange();
  notes_.SetFilterText("Hits > 3");
  notes_.SetFiltered(true);
  const std::vector<int> before = Column(notes_, "Hits");
  // The range holds parents 1 and 2, in title order Hits 3, 6, 9 and 1, 4, 7. The filter then
  // drops 3 and 1.
  ASSERT_EQ(before, (std::vector<int>{6, 9, 4, 7}));

  notes_.SaveAndClearFilters();
  EXPECT_FALSE(notes_.Filtered());
  EXPECT_EQ(notes_.Filter(), "");
  // Clearing after saving must not touch the saved state, since the restore below still has to
  // bring back both filter and range.
  notes_.ClearFiltersAndRanges();
  EXPECT_EQ(Column(notes_, "Hits").size(), 9u);  // everything, in ParentId order

  notes_.RestoreFilters();
  EXPECT_TRUE(notes_.Filtered());
  EXPECT_EQ(notes_.Filter(), "Hits > 3");
  EXPECT_EQ(Column(notes_, "Hits"), before);
  // Only the range goes. Parent 3 returns, and the filter keeps its 5 and 8 but not its 2.
  notes_.CancelRange();
  EXPECT_EQ(Column(notes_, "Hits"), (std::vector<int>{6, 9, 4, 7, 5, 8}));
}

TEST_F(SearchTest, ClearFiltersAndRangesDropsFilterHandlerAndRange) {
  notes_.SetRangeStart();
  notes_.FieldByName("Index").SetAsInteger(3);
  notes_.SetRangeEnd();
  notes_.FieldByName("Index").SetAsInteger(6);
  notes_.ApplyRange();
  notes_.SetFilterText("Hits <> 4");
  // This handler never writes its answer, and rows still pass, so a row counts as accepted unless
  // the handler says otherwise. It is there to be removed.
  notes_.SetOnFilterRecord([](classlib::TDataSet&, bool&) {});
  notes_.SetFiltered(true);
  // The range on the primary key gives 3 to 6, and the filter takes out 4.
  EXPECT_EQ(Column(notes_, "Hits"), (std::vector<int>{3, 5, 6}));
  notes_.ClearFiltersAndRanges();
  EXPECT_FALSE(notes_.Filtered());
  EXPECT_EQ(notes_.Filter(), "");
  EXPECT_FALSE(notes_.OnFilterRecord());
  EXPECT_EQ(Column(notes_, "Hits").size(), 9u);
}

// The saved state includes the master source and master fields, not just the filter. While they
// are aside, the detail shows nine rows although the master still stands on record 2.
TEST_F(SearchTest, TheMasterLinkGoesAsideWithTheFilters) {
  TLEDRATable groups;
  groups.SetDatabaseName("Clips");
  groups.SetTableName("Notes");
  groups.Open();  // the same rows serve as masters: Index 2 has ParentId 2's details
  classlib::TDataSource source;
  source.SetDataSet(&groups);
  notes_.SetIndexName("ByParent");
  notes_.SetMasterFields("Index");
  notes_.SetMasterSource(&source);
  groups.Next();
  ASSERT_EQ(Column(notes_, "Hits"), (std::vector<int>{1, 4, 7}));

  notes_.SaveAndClearFilters();
  EXPECT_EQ(notes_.MasterSource(), nullptr);
  EXPECT_EQ(notes_.MasterFields(), "");
  EXPECT_EQ(Column(notes_, "Hits").size(), 9u);
  // The link works again at once: the detail narrows to parent 2 without the master having to
  // move.
  notes_.RestoreFilters();
  EXPECT_EQ(notes_.MasterSource(), &source);
  EXPECT_EQ(notes_.MasterFields(), "Index");
  EXPECT_EQ(Column(notes_, "Hits"), (std::vector<int>{1, 4, 7}));
  // source and groups are locals and are destroyed before notes_, so the link is cut first.
  notes_.SetMasterSource(nullptr);
}

}  // namespace
}  // namespace dbc
