// The program's own conditions over the clip table (quick search, group membership, the built-in
// virtual groups with their variables replaced) parsed, verified, reduced and evaluated as a
// table cursor does, on a fixture of clip records, against hand-written predicates.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbengine/core/values/sql_literals.h"
#include "dbengine/sql/column_field_list.h"
#include "dbengine/sql/column_record.h"
#include "dbengine/sql/expression_reducer.h"
#include "dbengine/sql/expression_verifier.h"
#include "parser_fixture.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/time_stamp.h"

namespace dbe::testing {
namespace {

// One row of the fixture, used twice: the test class copies it into a column record for the
// engine, and the hand-written predicates read the same fields directly. A new column therefore
// has to be filled in both places to be tested.
struct Clip {
  std::int32_t index;
  std::int32_t parent;
  const char* title;
  const char* application;
  const char* description;
  const char* text;  // nullptr: NULL
  const char* keywords;
  bool favorite;
  std::int32_t format;
  std::int32_t data_size;
  const char* formats;
  double age_days;  // how long before "now" the clip was last modified
};

// Groups: 2 Clipboard with 3 Old and 4 New, 5 Favorites, 7 Recycle Bin with 8 Ungrouped.
const Clip kClips[] = {
    {1, 2, "Visit", "Firefox", "from http://example.org", "see https://example.org", "", false,
     1, 120, "TEXT", 0.1},
    {2, 4, "Notes", "Editor", nullptr, "plain words only", "todo", true, 1, 20, "TEXT", 0.5},
    {3, 3, "Image", "Paint", "", nullptr, "", false, 2, 200000, "BITMAP,OTHER", 3},
    {4, 7, "Old link", "Mail", "", "www.deleted.example", "", true, 1, 40, "TEXT", 10},
    {5, 8, "Ungrouped", "Shell", "", "ftp:// files", "FOO bar", false, 1, 30, "TEXT,OTHER", 0.2},
    {6, 12, "Quote's", "Word", "It's http here", "Mixed CASE Http", "", true, 1, 150000, "RTF", 40},
    {7, 9, "", "", "", "", "", false, 1, 0, "", 1.5},
    {8, 14, "Foo fighters", "Player", "", "music", "", false, 1, 10, "TEXT", 0.9},
};

// Runs a condition over records built from kClips and compares the result with a plain C++
// predicate over the same rows. records_ follows kClips position by position, which is how
// Selected turns a record back into a clip index.
class ClipConditionsTest : public ParserTest {
 protected:
  // Declares every column before Install hands the list to the verifier, then builds one record
  // per clip. Field looks names up in the same list, so a column must be added there before a
  // record can be given its value.
  ClipConditionsTest() : verifier_(nullptr) {
    verifier_.ErrorCode = LEDRA_INVALIDFILTER;
    verifier_.TableName = "Clips";
    verifier_.SourceName = "filter expression";
    fields_.Add("Index", classlib::ftAutoInc);
    fields_.Add("UserKeywords", classlib::ftString, 80);
    fields_.Add("ParentId", classlib::ftInteger);
    fields_.Add("Application", classlib::ftString, 128);
    fields_.Add("Title", classlib::ftString, 160);
    fields_.Add("Description", classlib::ftMemo);
    fields_.Add("ClipText", classlib::ftMemo);
    fields_.Add("ModificationDateTime", classlib::ftDateTime);
    fields_.Add("IsFavorite", classlib::ftBoolean);
    fields_.Add("ClipFormatNum", classlib::ftInteger);
    fields_.Add("DataSize", classlib::ftInteger);
    fields_.Add("Formats", classlib::ftString, 80);
    fields_.Install(verifier_);
    // Read once, because the ages in the records and the limits in DateTimeText must count from
    // the same instant. The closest age to a limit is 0.2 against 0.25 days, 72 minutes apart, so
    // rounding in the literal cannot move a clip across.
    now_ = classlib::Now();
    for (const Clip& clip : kClips) {
      TColumnRecord record;
      record.SetWhole(Field("Index"), clip.index, 4);
      record.SetWhole(Field("ParentId"), clip.parent, 4);
      SetText(record, "Title", clip.title);
      SetText(record, "Application", clip.application);
      SetText(record, "Description", clip.description);
      SetText(record, "ClipText", clip.text);
      SetText(record, "UserKeywords", clip.keywords);
      record.SetBoolean(Field("IsFavorite"), clip.favorite);
      record.SetWhole(Field("ClipFormatNum"), clip.format, 4);
      record.SetWhole(Field("DataSize"), clip.data_size, 4);
      SetText(record, "Formats", clip.formats);
      // A date-time counts in days, so an age subtracts directly; the column holds milliseconds as
      // a float. An age of 0.5 gives a value 43,200,000 below that of now_.
      record.SetFloat(Field("ModificationDateTime"),
                      classlib::TimeStampToMSecs(classlib::DateTimeToTimeStamp(now_ - clip.age_days)));
      records_.push_back(std::move(record));
    }
  }

  std::int16_t Field(std::string_view name) const { return fields_.FindField(name); }

  void SetText(TColumnRecord& record, std::string_view field, const char* text) {
    // The engine stores an empty text as NULL.
    if (text == nullptr || *text == '\0') {
      record.SetNull(Field(field));
    } else {
      record.SetText(Field(field), text);
    }
  }

  // The indexes of the clips the condition selects, through the cursor's steps.
  std::vector<std::int32_t> Selected(const std::string& condition) {
    std::unique_ptr<TExpToken> tree = Parse(condition);
    // Trailing tokens would mean that only a leading part of the condition was parsed, and the
    // comparison would then judge a different condition.
    EXPECT_EQ(parser_.TokenType(), kTokenEnd) << condition;
    verifier_.Verify(*tree, true, true);
    const TEvaluationContext context{nullptr, nullptr, &TColumnRecord::FillColumn, 0, nullptr};
    // Reduced once, ahead of the loop, so the constant parts are handled without a record and the
    // one resulting tree serves all rows. The parsed tree stays owned by this function until it
    // returns.
    std::unique_ptr<TExpToken> reduced = ReduceExpression(tree.get(), context, false, false);
    std::vector<std::int32_t> selected;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      EvaluateExpression(*reduced, &records_[i], nullptr, &TColumnRecord::FillColumn, 0);
      // The root node holds the result of the latest evaluation, so it is read before the next
      // record overwrites it. A NULL result does not select the clip, just like FALSE.
      if (reduced->IsNull == 0 && reduced->Value[0] != 0) selected.push_back(kClips[i].index);
    }
    return selected;
  }

  // Walks kClips in the same order as Selected walks the records, so the two index lists can be
  // compared directly, without sorting.
  static std::vector<std::int32_t> Expected(const std::function<bool(const Clip&)>& predicate) {
    std::vector<std::int32_t> selected;
    for (const Clip& clip : kClips) {
      if (predicate(clip)) selected.push_back(clip.index);
    }
    return selected;
  }

  // A date-time variable's replacement: the quoted SQL text of now minus the days.
  std::string DateTimeText(double days_before) const {
    return '\'' + DateTimeToSQLStr(now_ - days_before, false) + '\'';
  }

  TColumnFieldList fields_;
  TExpressionVerifier verifier_;
  std::vector<TColumnRecord> records_;
  classlib::TDateTime now_ = 0;
};

// A null text becomes an empty string, matching a NULL column that contains no term. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
std::string Lower(const char* text) {
  std::string lower = text == nullptr ? "" : text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Lower-cases only the text, so the term must already be in lower case. The term must not be empty
// either: an empty one is found in every text, even a null one.
bool Contains(const char* text, std::string_view term) {
  return Lower(text).find(term) != std::string::npos;
}

// The quick search condition of one term, as the clip view builds it.
std::string QuickSearchTerm(const std::string& term) {
  // Doubles each quote so that it stays inside the literal: the term 's becomes '%''s%'. Percent
  // signs and underscores pass through and would act as wildcards, while AnyField searches for
  // them literally, so terms here use neither.
  std::string q = "'%";
  for (char c : term) q += c == '\'' ? std::string("''") : std::string(1, c);
  q += "%'";
  // The outer parentheses keep the five alternatives together when a caller puts NOT or AND in
  // front; without them NOT would apply to the ClipText test alone.
  return "(Lower(ClipText) LIKE " + q + " OR Lower(Title) LIKE " + q +
         " OR Lower(Application) LIKE " + q + " OR Lower(Description) LIKE " + q +
         " OR Lower(UserKeywords) LIKE " + q + ")";
}

// The counterpart of QuickSearchTerm: both must cover the same five columns, or the expected list
// stops describing the condition.
bool AnyField(const Clip& clip, std::string_view term) {
  return Contains(clip.text, term) || Contains(clip.title, term) ||
         Contains(clip.application, term) || Contains(clip.description, term) ||
         Contains(clip.keywords, term);
}

// The parentheses are part of the text because some conditions put NOT directly before it. The two
// spellings ParentId and ParentID must both find the one declared column.
constexpr const char* kRecycleBin = "(ParentId = 7 OR ParentID = 8)";

bool InRecycleBin(const Clip& clip) { return clip.parent == 7 || clip.parent == 8; }

// Clips 1 and 6 hold "http", clip 6 also in a mixed-case text. Excluding "example" leaves clip 6.
// Only clip 5 has both "foo" and "bar", since clip 8 has just the first, and only clip 6 contains
// 's.
TEST_F(ClipConditionsTest, QuickSearch) {
  EXPECT_EQ(Selected(QuickSearchTerm("http")),
            Expected([](const Clip& c) { return AnyField(c, "http"); }));
  // Clip 6 has NULL keywords, so it is selected only if LIKE over NULL gives FALSE rather than
  // NULL; otherwise the negated group would be NULL too and the clip would be lost.
  EXPECT_EQ(Selected(QuickSearchTerm("http") + " AND NOT " + QuickSearchTerm("example")),
            Expected([](const Clip& c) { return AnyField(c, "http") && !AnyField(c, "example"); }));
  EXPECT_EQ(Selected(QuickSearchTerm("foo") + " AND " + QuickSearchTerm("bar")),
            Expected([](const Clip& c) { return AnyField(c, "foo") && AnyField(c, "bar"); }));
  EXPECT_EQ(Selected(QuickSearchTerm("'s")),  // the literal doubles the quote
            Expected([](const Clip& c) { return AnyField(c, "'s"); }));
}

// The list of parents selects clips 6, 7 and 8; parent 5 has no clip and adds nothing. The negated
// recycle bin condition drops clips 4 and 5 and keeps the other six.
TEST_F(ClipConditionsTest, GroupMembership) {
  EXPECT_EQ(Selected("(ParentId = 5 OR ParentID = 9 OR ParentID = 14 OR ParentID = 12)"),
            Expected([](const Clip& c) {
              return c.parent == 5 || c.parent == 9 || c.parent == 14 || c.parent == 12;
            }));
  EXPECT_EQ(Selected("NOT (" + std::string(kRecycleBin) + ")"),
            Expected([](const Clip& c) { return !InRecycleBin(c); }));
}

TEST_F(ClipConditionsTest, BuiltinVirtualGroups) {
  const std::string recycle = kRecycleBin;
  EXPECT_EQ(Selected("IsFavorite=true AND NOT (" + recycle + ")"),
            Expected([](const Clip& c) { return c.favorite && !InRecycleBin(c); }));
  // A later time means a smaller age, so >= on the column becomes <= on age_days. Clips 1, 2 and 8
  // pass; clip 5 is recent enough but lies in the recycle bin.
  EXPECT_EQ(Selected("NOT (" + recycle + ") AND (ModificationDateTime>=" + DateTimeText(1) + ")"),
            Expected([](const Clip& c) { return !InRecycleBin(c) && c.age_days <= 1; }));
  EXPECT_EQ(Selected("((Lower(ClipText) LIKE '%http:%') OR (Lower(ClipText) LIKE '%www.%') OR "
                     "(Lower(ClipText) LIKE '%https:%') OR (Lower(ClipText) LIKE '%ftp:%')) "
                     "AND NOT " + recycle),
            Expected([](const Clip& c) {
              return (Contains(c.text, "http:") || Contains(c.text, "www.") ||
                      Contains(c.text, "https:") || Contains(c.text, "ftp:")) &&
                     !InRecycleBin(c);
            }));
  EXPECT_EQ(Selected("(Lower(Description) LIKE '%http%') AND (NOT " + recycle + ")"),
            Expected([](const Clip& c) { return Contains(c.description, "http") && !InRecycleBin(c); }));
  EXPECT_EQ(Selected("(ClipFormatNum=1) AND (NOT " + recycle + ")"),
            Expected([](const Clip& c) { return c.format == 1 && !InRecycleBin(c); }));
  // No case function here: the pattern and the predicate both look for upper-case OTHER, as the
  // fixture stores it. Clip 3 remains once clip 5 is excluded.
  EXPECT_EQ(Selected("Formats LIKE '%OTHER%' AND (NOT " + recycle + ")"),
            Expected([](const Clip& c) {
              return std::string_view(c.formats).find("OTHER") != std::string_view::npos &&
                     !InRecycleBin(c);
            }));
  EXPECT_EQ(Selected("(DataSize>100000) AND (NOT " + recycle + ")"),
            Expected([](const Clip& c) { return c.data_size > 100000 && !InRecycleBin(c); }));
  // A window with an inclusive older end and an exclusive newer end. Ages 0.5, 1.5 and 0.9 fall
  // inside, giving clips 2, 7 and 8, while clip 5 at 0.2 days is too new.
  EXPECT_EQ(Selected("ModificationDateTime>=" + DateTimeText(2) + " AND ModificationDateTime<" +
                     DateTimeText(0.25)),
            Expected([](const Clip& c) { return c.age_days <= 2 && c.age_days > 0.25; }));
}

}  // namespace
}  // namespace dbe::testing
