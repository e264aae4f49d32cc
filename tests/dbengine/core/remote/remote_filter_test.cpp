// Filters of a remote cursor against the test server, beside the same filters on a local cursor:
// expression filters (alone, combined, within a key range), a record-callback filter the server
// asks the client about, deactivation and dropping give the same views.
#include <gtest/gtest.h>

#include <functional>

#include "dbengine/core/values/value_bytes.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/filter_expression.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/node_values.h"
#include "error_code_of.h"
#include "remote_cursor_fixture.h"

namespace dbe {
namespace {

// Fills both tables with twenty records before each test. Tests add a filter through AddExpression
// or AddFilter, activate it, and gather rows with View, which Both then compares between the two
// sides.
class RemoteFilterTest : public RemoteCursorTest {
 protected:
  RemoteFilterTest() {
    // The remainder is taken before the sum, so the names are f100 plus 7 * i % 20: f100, f107,
    // f114, f101 and so on. As 7 and 20 share no factor, each of f100 to f119 comes up once, which
    // the unique index needs, and name order differs from number order.
    for (int i = 0; i < 20; ++i) AppendBoth("f" + std::to_string(100 + 7 * i % 20), i);
  }

  // The records in view from the start, with the counts and positions a person sees.
  static std::vector<std::vector<std::int64_t>> View(TDataCursor& cursor) {
    // The first row is the position the caller's last step left, taken before the scan moves the
    // cursor; the last row is the position after the final read.
    std::vector<std::vector<std::int64_t>> seen{PositionOf(cursor)};
    cursor.SetToBegin();
    while (cursor.GetNextRecord() == 0) seen.push_back(PositionOf(cursor));
    seen.push_back(PositionOf(cursor));
    return seen;
  }

  static TFilter& AddExpression(TDataCursor& cursor, const std::string& text) {
    // Only the text is given here; the user data, the ready-made tree and the callback stay null.
    // The new filter takes effect once the caller activates it.
    return TCursorFilters::Of(cursor).AddFilter(nullptr, text, nullptr, nullptr, false, true,
                                                false, false);
  }

  // Passes the records whose Number is even (the record's integer at its field offset).
  static bool EvenNumbers(void* user_data, std::int32_t record_size, const std::uint8_t* record,
                          std::int32_t record_number) {
    static_cast<void>(record_number);
    // The user data is the cursor that was passed to AddFilter; it is needed to look up where
    // Number lies in the record.
    const auto& cursor = *static_cast<const TDataCursor*>(user_data);
    const TFieldDescriptor& field = cursor.GetFieldDesc(kNumber);
    // The four bytes of the integer start one byte after the field's offset, so the record must
    // reach at least Offset + 5. A shorter one is not passed, and nothing is read beyond its end.
    if (field.Offset + 5 > record_size) return false;
    const std::span<const std::uint8_t> bytes(record, static_cast<std::size_t>(record_size));
    return ReadInt32LE(bytes.subspan(static_cast<std::size_t>(field.Offset) + 1, 4)) % 2 == 0;
  }
};

TEST_F(RemoteFilterTest, ExpressionFiltersShowTheSameRecordsAsLocally) {
  // On Numbers 0 to 19 the first expression keeps 13 to 19, the second 3 to 8, the BETWEEN one 0
  // to 3 and 16 to 19, and the IN one three records.
  const char* const kExpressions[] = {"Number > 12", "Number >= 3 AND Number < 9",
                                      "Name = 'f1*'", "Name LIKE 'f11%' OR Number = 0",
                                      "NOT (Number BETWEEN 4 AND 15)", "Number IN (1, 2, 19)"};
  for (const std::string index : {"", "ByName"}) {
    for (const char* text : kExpressions) {
      SCOPED_TRACE(index + " / " + text);
      Both([&](TDataCursor& cursor) {
        cursor.SetIndexName(index);
        TCursorFilters& filters = TCursorFilters::Of(cursor);
        TFilter& filter = AddExpression(cursor, text);
        filters.ActivateFilter(&filter);
        auto seen = View(cursor);
        // This row is no position: it adds the filter's level and the cursor's filtered state to
        // what is compared.
        seen.push_back({filter.Level(), filters.Filtered()});
        // The cursors live on through all passes, so the filter must go before the next one is
        // added, or the two would combine.
        filters.DropFilter(&filter);
        seen.push_back(PositionOf(cursor));
        return seen;
      });
    }
  }
  // Shows that the expressions really went to the server, which equal views alone would not prove.
  EXPECT_GT(server_->RequestCount(REQUEST_ADDEXPRFILTER), 0);
}

TEST_F(RemoteFilterTest, FiltersCombineWithEachOtherAndWithAKeyRange) {
  Both([](TDataCursor& cursor) {
    cursor.SetIndexName("ByName");
    // Both bounds are stored names: f103 has Number 9 (63 % 20 = 3) and f116 has Number 8 (56 % 20
    // = 16).
    const Bytes low = NewRecord(cursor, "f103", 0);
    const Bytes high = NewRecord(cursor, "f116", 0);
    cursor.SetRange(false, low, 0, high, 0);
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    TFilter& first = AddExpression(cursor, "Number > 2");
    TFilter& second = AddExpression(cursor, "Number < 17");
    // A null filter stands for all filters of the cursor, here both. The views that follow loosen
    // step by step: range and both filters, range and the second, the second alone with Numbers 0
    // to 16, then all twenty records.
    filters.ActivateFilter(nullptr);
    auto seen = View(cursor);
    filters.DeactivateFilter(&first);
    for (const auto& row : View(cursor)) seen.push_back(row);
    cursor.ResetRange();
    for (const auto& row : View(cursor)) seen.push_back(row);
    filters.DropFilter(&second);
    // Dropping with null removes what is left, here the first filter, which is inactive but still
    // held by the cursor.
    filters.DropFilter(nullptr);
    for (const auto& row : View(cursor)) seen.push_back(row);
    return seen;
  });
}

TEST_F(RemoteFilterTest, ARecordCallbackFilterIsAskedThroughTheServer) {
  Both([](TDataCursor& cursor) {
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    // The cursor itself is the user data, because EvenNumbers reads the field's offset from it.
    // The text and the tree stay empty, as the callback decides alone.
    TFilter& filter = filters.AddFilter(&cursor, {}, nullptr, &EvenNumbers, true, false, false,
                                        false);
    TFilter& expression = AddExpression(cursor, "Number < 11");
    filters.ActivateFilter(nullptr);
    // With both filters active the even Numbers 0 to 10 remain, six records; once the expression
    // is off, the ten even ones of all twenty.
    auto seen = View(cursor);
    filters.DeactivateFilter(&expression);
    for (const auto& row : View(cursor)) seen.push_back(row);
    seen.push_back({filters.HasActiveCallbackFilter(), filter.IsCallback()});
    return seen;
  });
  // One request although the filter is used for two views: turning the other filter off does not
  // send the callback filter again.
  EXPECT_EQ(server_->RequestCount(REQUEST_ADDCALLBACKFILTER), 1);
  // The callback runs on the client, so the server needs an answer for a record before it can show
  // or skip it. Twenty is a lower bound, one answer for each record of the table; a record may be
  // asked about again.
  EXPECT_GE(server_->RequestCount(REQUEST_CALLBACKRESPONSE), 20);
}

TEST_F(RemoteFilterTest, RecordChangesUnderAFilterMatchALocalCursor) {
  Both([](TDataCursor& cursor) {
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    filters.ActivateFilter(&AddExpression(cursor, "Number >= 10"));
    // Number 50 passes "Number >= 10", so this record joins the ten already in view, while the 1
    // of "g2" below fails the filter.
    Bytes record = NewRecord(cursor, "g1", 50);
    cursor.AppendRecord(record, true, true, false, false, false);
    auto seen = View(cursor);
    Bytes hidden = NewRecord(cursor, "g2", 1);
    cursor.AppendRecord(hidden, true, true, false, false, false);
    // The first row of this view is where the cursor stands after appending a record its filter
    // hides, which is the hard case for the position.
    for (const auto& row : View(cursor)) seen.push_back(row);
    return seen;
  });
}

TEST_F(RemoteFilterTest, DamagedFilterRepliesGiveTheirErrorsAndLeaveNoHalfFilter) {
  TCursorFilters& filters = TCursorFilters::Of(*remote_cursor_);
  server_->SetFault(REQUEST_ADDEXPRFILTER, TReplyFault::kValuePastEnd);
  EXPECT_EQ(CodeOf([&] { AddExpression(*remote_cursor_, "Number > 12"); }), LEDRA_UNCOMPRESS);
  // The failed add must leave no filter object on the client either.
  EXPECT_EQ(filters.FilterCount(), 0);
  TFilter& filter = AddExpression(*remote_cursor_, "Number > 12");
  server_->SetFault(REQUEST_ACTIVATEFILTER, TReplyFault::kCloseMidReply);
  // Just the reply is lost here; the filter object stays valid on the client and is activated
  // again below.
  EXPECT_EQ(CodeOf([&] { filters.ActivateFilter(&filter); }), LEDRA_REMOTECOMMLOST);
  // The session reconnects to the same server session: the filter there is still active.
  filters.ActivateFilter(&filter);
  // Numbers 13 to 19 pass, seven records, so the filter works after the reconnect.
  EXPECT_EQ(remote_cursor_->GetRecordCount(), 7);
  // The request whose reply broke off and the repeated call: the client did not send the first one
  // again by itself.
  EXPECT_EQ(server_->RequestCount(REQUEST_ACTIVATEFILTER), 2);
}

TEST_F(RemoteFilterTest, AReceivedTreeIsBoundToTheServersOwnTable) {
  TCursorColumnReader columns(*local_cursor_);
  // Each case needs a fresh tree, since the damage changes it and the binding takes ownership of
  // it.
  const auto prepared = [&] {
    return PrepareFilterExpression(*local_cursor_, columns, nullptr,
                                   "Number > 3 AND Name <> 'x'", nullptr, false, false);
  };
  // The column the damage is done to: the first one found from the root.
  const auto first_column = [](TExpToken& root) {
    // The walk follows left children only, so the expression must have a column at the end of that
    // path. Here it goes from AND to the comparison and on to Number.
    TExpToken* node = &root;
    while (node->Kind != kKindColumn) node = node->Left.get();
    return node;
  };
  struct Case {
    const char* Name;
    std::function<void(TExpToken&)> Damage;
    TErrorCode Code;
  };
  // The first two cases bind without error: a column is found by its name, so a wrong field number
  // is replaced rather than refused. A name the table lacks, a type that differs from the table's,
  // and a root that is not boolean are refused.
  const Case kCases[] = {
      {"as sent", [](TExpToken&) {}, 0},
      {"a wrong field number", [&](TExpToken& root) { first_column(root)->FieldNo = 77; }, 0},
      {"an unknown column", [&](TExpToken& root) { first_column(root)->ColumnName = "Missing"; },
       LEDRA_INVALIDFILTER},
      {"another type", [&](TExpToken& root) { first_column(root)->DataType = kDataTypeString; },
       LEDRA_INVALIDFILTER},
      {"not boolean", [](TExpToken& root) { root.DataType = kDataTypeInteger; },
       LEDRA_INVALIDFILTER}};
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.Name);
    std::unique_ptr<TExpToken> tree = prepared();
    // Taken before the damage, so that the case with 77 is checked against the right number.
    const std::int16_t field_no = first_column(*tree)->FieldNo;
    row.Damage(*tree);
    // Assigned inside the lambda and so still null when the binding throws; it is looked at only
    // where no error is expected.
    std::unique_ptr<TExpToken> bound;
    EXPECT_EQ(CodeOf([&] { bound = BindReceivedFilterExpression(*local_cursor_, std::move(tree)); }),
              row.Code);
    if (row.Code == 0) {
      ASSERT_NE(bound, nullptr);
      EXPECT_EQ(first_column(*bound)->FieldNo, field_no);
    }
  }
}

// The outer column's value is the context's owner.
void OuterNumber(void* owner, const void* /*record*/, TExpToken& column) {
  // The null flag is cleared along with writing the value. The number is read through the pointer
  // at each call, so a later change of the caller's variable is picked up without a new context.
  column.IsNull = 0;
  WriteInteger(column, *static_cast<const std::int32_t*>(owner));
}

TEST_F(RemoteFilterTest, AModifiedFilterShowsTheNewOuterValueOnTheServer) {
  // The filter's tree will point at this token, so it is declared outside Both and outlives the
  // filters of both cursors.
  TExpToken outer;
  outer.Kind = kKindColumn;
  outer.ColumnName = "Outer";
  outer.DataType = kDataTypeInteger;
  outer.SetDataSize(4);
  Both([&](TDataCursor& cursor) {
    // "Number = 1" whose constant is taken from the outer column.
    TExpressionParser parser;
    // The tree is built here and handed to AddFilter in place of a text, because its constant must
    // be linked to the outer column first.
    parser.SetExpression("Number = 1", 1, 1);
    parser.NextToken();
    std::unique_ptr<TExpToken> tree = parser.ParseExpression(kAllowPredicates);
    // The root is the comparison, so its right child is the constant 1.
    tree->Right->SourceExpression = &outer;
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    TFilter& filter = filters.AddFilter(nullptr, "", std::move(tree), nullptr, false, true,
                                        false, false);
    filters.ActivateFilter(&filter);
    // The first view is taken before a ModifyFilter call, with the constant 1 as parsed. The later
    // ones use 7, then no filter while it is inactive, then 12.
    std::vector<std::vector<std::vector<std::int64_t>>> views{View(cursor)};
    std::int32_t number = 7;
    TEvaluationContext context;
    context.Owner = &number;
    context.Callback = OuterNumber;
    filters.ModifyFilter(filter, context);
    views.push_back(View(cursor));
    // An inactive filter takes the new value too and shows it once active.
    filters.DeactivateFilter(&filter);
    // The context holds the address of this variable, so changing it is enough before the next
    // ModifyFilter.
    number = 12;
    filters.ModifyFilter(filter, context);
    views.push_back(View(cursor));
    filters.ActivateFilter(&filter);
    views.push_back(View(cursor));
    // The tree points at a local of this test while the cursors belong to the fixture and live
    // longer, so the filter is dropped before the test ends.
    filters.DropFilter(&filter);
    return views;
  });
  // The server's copy was replaced at each change.
  EXPECT_EQ(server_->RequestCount(REQUEST_ADDEXPRFILTER), 3);
}

TEST_F(RemoteFilterTest, BadFiltersFailAsLocally) {
  struct Case {
    const char* Text;
  };
  // In turn an unfinished expression, one whose result is a number and not a condition, and one
  // that names a column the table lacks.
  for (const Case& row : {Case{"Number +"}, Case{"Number + 1"}, Case{"Missing = 1"}}) {
    SCOPED_TRACE(row.Text);
    Both([&](TDataCursor& cursor) {
      return CodeOf([&] { AddExpression(cursor, row.Text); });
    });
  }
  // A filter another cursor holds is no filter of this one.
  TDataCursor other(*local_directory_);
  // A third cursor, so its filter is foreign to the remote cursor and to the local one alike,
  // though it stands on the same table as the latter.
  other.Open("Notes", false);
  TFilter& foreign = AddExpression(other, "Number = 1");
  Both([&](TDataCursor& cursor) {
    return CodeOf([&] { TCursorFilters::Of(cursor).ActivateFilter(&foreign); });
  });
}

}  // namespace
}  // namespace dbe
