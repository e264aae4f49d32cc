// The clips a virtual group with an order or a row limit shows: the columns its order names,
// and the rows and their order exactly as the whole-row statement gives them.
#include <optional>

#include "clip_store_fixture.h"
#include "clipstore/order_columns.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/variant.h"

namespace clipstore {
namespace {

using Columns = std::optional<std::vector<std::string>>;

// A plain comma list yields its column names in order, without directions or NOCASE. Anything else
// yields nullopt, which is a refusal and not an empty list. The view test below shows what a
// refusal leads to: the order "2 DESC" is read with "SELECT *". The empty string is refused here
// too, yet a group with an empty order still reads just Index.
TEST(OrderColumnsTest, NamesOnlyPlainColumnLists) {
  struct Case {
    const char* name;
    const char* order_by;
    Columns want;
  };
  // NOCASE is accepted after the last item, with or without a direction, but not before a comma. A
  // repeated column is matched without regard to case and keeps its first spelling, so
  // "Title,title DESC" gives one "Title".
  const Case cases[] = {
      {"one", "Title", std::vector<std::string>{"Title"}},
      {"two with directions", "Ordering ASC, ModificationDateTime descending",
       std::vector<std::string>{"Ordering", "ModificationDateTime"}},
      {"nocase after the last", "Title DESC nocase", std::vector<std::string>{"Title"}},
      {"nocase without direction", "Title NOCASE", std::vector<std::string>{"Title"}},
      {"a repeat once", "Title,title DESC", std::vector<std::string>{"Title"}},
      {"column number", "2", std::nullopt},
      {"qualified", "ClipTable.Title", std::nullopt},
      {"quoted", "\"Title\"", std::nullopt},
      {"expression", "Size*2", std::nullopt},
      {"nocase in the middle", "Title NOCASE, Size", std::nullopt},
      {"unknown word", "Title UP", std::nullopt},
      {"empty item", "Title,,Size", std::nullopt},
      {"trailing comma", "Title,", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(OrderColumns(row.order_by), row.want);
  }
}

class GroupViewRowsTest : public ClipStoreTest {
 protected:
  // The dates come out as beta 46000, Alpha 46000, BETA 46001, alpha 46002, Gamma 46003 and beta
  // 46004. The date moves on after a title unless it starts with a lower-case b, so the first two
  // clips share one. The clip in group 3 must stay out of the view, whose filter is "ParentId =
  // 4".
  GroupViewRowsTest() {
    Start();
    Store().RefreshGroupTree();
    // Ties in every order below: equal dates, titles equal but for case.
    const char* titles[] = {"beta", "Alpha", "BETA", "alpha", "Gamma", "beta"};
    double modified = 46000;
    for (const char* title : titles) {
      AddClip({.title = title, .modified = modified});
      modified += title[0] == 'b' ? 0 : 1;
    }
    AddClip({.title = "elsewhere", .parent = 3});
    group_ = AddGroup("Ordered", 1);
  }

  // Turns the group's row into a virtual group with this order and limit. Locate makes it the
  // table's current row, which the edit then changes. An ASSERT that fails here leaves just this
  // helper, and the calling test goes on.
  void ShowGroup(const std::string& order, std::int32_t limit) {
    dbc::TLEDRATable& groups = Store().TableGroups;
    ASSERT_TRUE(groups.Locate("Index", classlib::TVariant(group_), 0));
    groups.Edit();
    groups.FieldByName("IsVirtual").SetAsBoolean(true);
    groups.FieldByName("VirtualFilterStringM").SetAsString("ParentId = 4");
    groups.FieldByName("VirtualOrderString").SetAsString(order);
    groups.FieldByName("VirtualOrderLimit").SetAsInteger(limit);
    groups.Post();
    // Comes after Post so that the store works from the saved row. The tests read
    // CurrentGroupSqlFilter, CurrentGroupOrderBy and CurrentGroupRowLimit after this call.
    Store().UpdateCurrentGroup();
  }

  // What the statement over whole rows gives, read on a query of its own.
  std::vector<std::int32_t> WholeRowIndexes(const std::string& condition) {
    dbc::TLEDRAQuery& query = Store().LEDRAQueryClipHelper;
    query.Close();
    query.SQL().Clear();
    // The order text is joined straight onto the condition, so a non-empty one has to bring its
    // own leading separator.
    query.SQL().Add("SELECT * FROM " + Store().TableClips.TableName() + " WHERE " + condition +
                    Store().CurrentGroupOrderBy);
    // A limit of 0 means no limit, so no TOP line is added. TOP goes last, after the order.
    if (Store().CurrentGroupRowLimit > 0) {
      query.SQL().Add("TOP " + std::to_string(Store().CurrentGroupRowLimit));
    }
    query.ExecSQL();
    std::vector<std::int32_t> indexes;
    for (query.First(); !query.Eof(); query.Next()) {
      indexes.push_back(query.FieldByName("Index").AsInteger());
    }
    query.Close();
    return indexes;
  }

  std::int32_t group_ = 0;
};

// The expected rows come from the whole-row statement and not from a fixed list, so how the engine
// breaks ties and compares case is taken as it is. The store must give the same indexes in the
// same order from a single narrower statement.
TEST_F(GroupViewRowsTest, ReadsTheOrdersColumnsAndGivesTheWholeRowsOrder) {
  struct Case {
    const char* order;
    std::int32_t limit;
    const char* select_list;
  };
  // Index leads the column list because the result is made of indexes, and "Index DESC" does not
  // name it twice. The column number in "2 DESC" cannot be turned into a name, so that order keeps
  // the whole row.
  const Case cases[] = {
      {"Ordering,ModificationDateTime", 0, "Index,Ordering,ModificationDateTime"},
      {"ModificationDateTime DESC, Title", 0, "Index,ModificationDateTime,Title"},
      {"Title DESC NOCASE", 0, "Index,Title"},
      {"Title NOCASE", 4, "Index,Title"},
      {"Index DESC", 3, "Index"},
      {"", 2, "Index"},
      {"2 DESC", 0, "*"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.order);
    ShowGroup(row.order, row.limit);
    const std::string condition = Store().CurrentGroupSqlFilter;
    // Runs before the recording is cleared and started, so the reference statement is not counted
    // among the store's own.
    const std::vector<std::int32_t> want = WholeRowIndexes(condition);
    ASSERT_FALSE(want.empty());
    statements_.clear();
    RecordStatements();
    EXPECT_EQ(Store().SelectCurrentGroupClipIndexes(condition), want);
    ASSERT_EQ(statements_.size(), 1u);
    // rfind with position 0 is a starts-with check. Including " FROM " makes a longer column list
    // fail as well.
    EXPECT_EQ(statements_[0].rfind(std::string("SELECT ") + row.select_list + " FROM ", 0), 0u)
        << statements_[0];
  }
}

// The order "Title" normally leads to a narrower column list, but a broken condition must still be
// reported in the words the whole-row statement gets from the engine. The added "(Title > )" lacks
// an operand, which makes the statement fail.
TEST_F(GroupViewRowsTest, AnErrorIsTheWholeRowStatementsOwn) {
  ShowGroup("Title", 0);
  const std::string condition = Store().CurrentGroupSqlFilter + " AND (Title > )";
  std::string want;
  try {
    WholeRowIndexes(condition);
  } catch (const classlib::Exception& error) {
    want = error.what();
  }
  // Without this check, a reference statement that ran without an error would leave an empty text
  // to compare with.
  ASSERT_FALSE(want.empty());
  try {
    Store().SelectCurrentGroupClipIndexes(condition);
    ADD_FAILURE() << "the statement ran";
  } catch (const classlib::Exception& error) {
    EXPECT_EQ(std::string(error.what()), want);
  }
}

}  // namespace
}  // namespace clipstore
