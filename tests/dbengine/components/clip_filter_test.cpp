// The clip view's filter texts (quick-search terms and group membership) on the clip table,
// through the table component, against a brute-force scan of the generated rows, with and
// without indexes. The suite runs a few hundred rows; QVN_CLIP_FILTER_ROWS=10000 runs more by
// hand.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/engine_component.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "platform/os/code_page.h"
#include "table_fixtures.h"

namespace dbc {
namespace {

constexpr int kDefaultRows = 300;
const char* const kSearchFields[] = {"ClipText", "Title", "Application", "Description",
                                     "UserKeywords"};

// Expected side of one table row, kept in memory so the brute-force scan never has to ask the
// engine. `parent` and `texts` must mirror what Generate writes to the table.
struct Row {
  int index = 0;
  int parent = 0;
  // In kSearchFields order; nullopt: NULL.
  std::optional<std::string> texts[5];
};

// Folds byte by byte in code page 1252. The cast to unsigned char matters because a byte such as
// 0xC9 may be negative as a plain char; folded it becomes 0xE9, so the term "\xE9" also finds the
// capital letter.
std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(c)));
  return lower;
}

struct Term {
  std::string text;  // lower case
  bool negated = false;
};

// The quick search's condition: per term the five fields' Lower(...) LIKE '%term%', ORed.
std::string QuickSearchSql(const std::vector<Term>& terms) {
  std::string sql;
  for (const Term& term : terms) {
    // Quoting is needed because a term may hold an apostrophe, as "it's" does, which would
    // otherwise end the SQL literal early.
    const std::string q = TLEDRAEngine::QuoteSQLString("%" + term.text + "%");
    std::string condition;
    for (const char* field : kSearchFields) {
      condition += (condition.empty() ? "" : " OR ") + std::string("Lower(") + field +
                   ") LIKE " + q;
    }
    // The parentheses make NOT cover the whole OR chain and keep AND from binding to a single
    // field's LIKE. With no terms the result stays an empty string, which callers treat as no
    // condition.
    sql += (sql.empty() ? "" : " AND ") + std::string(term.negated ? "NOT " : "") + "(" +
           condition + ")";
  }
  return sql;
}

// "(ParentId = a OR ParentID = b ...)", as the group membership spells it.
std::string MembershipSql(const std::vector<int>& ids) {
  // `ids` must hold at least one entry, since front() is read unconditionally. {7, 8} gives
  // "(ParentId = 7 OR ParentID = 8)".
  std::string sql = "(ParentId = " + std::to_string(ids.front());
  for (std::size_t i = 1; i < ids.size(); ++i) sql += " OR ParentID = " + std::to_string(ids[i]);
  return sql + ")";
}

// States one condition twice: `sql` goes to the engine, while `ids` and `negated` drive Passes.
// Change both together, or the two sides will disagree.
struct GroupCase {
  const char* name;
  std::string sql;  // empty: every clip
  std::vector<int> ids;
  bool negated;
};

// Groups: 2 with 3 and 4 below it, 5 with 9 below it, 6, and the recycle bin 7 with 8.
std::vector<GroupCase> GroupCases() {
  return {
      {"all but the recycle bin", "NOT (" + MembershipSql({7, 8}) + ")", {7, 8}, true},
      {"all", "", {}, false},
      {"recursive group", "(" + MembershipSql({2, 3, 4}) + ")", {2, 3, 4}, false},
      {"recursive group 5", "(" + MembershipSql({5, 9}) + ")", {5, 9}, false},
      {"single group", "(ParentId = 6)", {6}, false},
  };
}

// The engine's filters compare a NULL text as matching nothing, also under NOT (as the SQL
// layer's clip-condition tests pin down).
bool TermMatches(const Row& row, const Term& term) {
  // A NULL text leaves `any` as it is, so a row with five NULL texts has `any` false. It fails the
  // plain term "alp" but passes the negated term "beta", unlike SQL's three-valued logic, where
  // NOT of unknown stays unknown.
  bool any = false;
  for (const std::optional<std::string>& text : row.texts) {
    any = any || (text && Lower(*text).find(term.text) != std::string::npos);
  }
  return any != term.negated;
}

bool Passes(const Row& row, const std::vector<Term>& terms, const GroupCase& group) {
  for (const Term& term : terms) {
    if (!TermMatches(row, term)) return false;
  }
  // Must come before the membership check: with no ids and `negated` false, the comparison below
  // would reject every row.
  if (group.sql.empty()) return true;
  const bool member =
      std::find(group.ids.begin(), group.ids.end(), row.parent) != group.ids.end();
  // For the recycle bin case, parent 7 gives true != true, so the row is dropped, and parent 2
  // gives false != true, so it stays.
  return member != group.negated;
}

// Creates an empty ClipTable in the temporary folder and binds `table_` to it without opening it.
// Generate must run before CheckEveryCase, because it opens the table and fills `rows_` alongside
// it.
class ClipFilterTest : public ComponentTest {
 protected:
  ClipFilterTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
    dbe::TTableDefinition definition;
    definition.LastAutoInc = -1;
    definition.Fields = dbe::table_fixtures::ClipTableFields();
    definition.PrimaryIndex.FieldCount = 1;
    definition.PrimaryIndex.FieldNumbers[0] = 1;
    definition.PrimaryIndex.Unique = true;
    dbe::TDataCursor creator(*database_.Handle());
    creator.SetTableName("ClipTable");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    table_.SetDatabaseName("Clips");
    table_.SetTableName("ClipTable");
  }

  static int RowCount() {
    const char* wanted = std::getenv("QVN_CLIP_FILTER_ROWS");
    // atoi yields 0 for text that is no number, so max turns such a setting, or a negative one,
    // into a single row.
    return wanted == nullptr ? kDefaultRows : std::max(1, std::atoi(wanted));
  }

  void Generate(int count, std::mt19937& random) {
    // The literal is split before the last "e" because that letter is a hex digit and would be
    // taken into the \xE9 escape. Mixed case in the words makes the Lower(...) in the filter
    // matter.
    const std::vector<std::string> words = {"Alpha", "beta",  "GAMMA", "delta", "\xC9p\xE9" "e",
                                            "caf\xE9", "Zeta", "it's", "Beta-Ray", "omega"};
    std::uniform_int_distribution<int> word(0, static_cast<int>(words.size()) - 1);
    // Covers the group ids used in GroupCases, 2 to 9.
    std::uniform_int_distribution<int> parent(2, 9);
    std::uniform_int_distribution<int> length(0, 3);
    table_.Open();
    for (int i = 1; i <= count; ++i) {
      Row row;
      // Counted here rather than read back, so the comparison relies on the table numbering its
      // appended rows 1, 2, 3 and so on.
      row.index = i;
      row.parent = parent(random);
      table_.Append();
      table_.FieldByName("ParentId").SetAsInteger(row.parent);
      for (const char* date : {"CreationDateTime", "ModificationDateTime", "ViewDateTime",
                               "MarkDateTime", "DueDateTime"}) {
        table_.FieldByName(date).SetAsDateTime(45000.5);
      }
      for (int f = 0; f < 5; ++f) {
        const int n = length(random);
        // Skips both the field and row.texts[f], so the table and the expected row agree that the
        // text is missing.
        if (n == 0) continue;  // NULL
        std::string text;
        for (int w = 0; w < n; ++w) text += (w > 0 ? " " : "") + words[word(random)];
        table_.FieldByName(kSearchFields[f]).SetAsString(text);
        row.texts[f] = text;
      }
      table_.Post();
      rows_.push_back(row);
    }
  }

  // Walks the table under the filter and collects the Index values. Being a set, the result does
  // not depend on the active index order, which lets the same check serve the ParentId order too.
  std::set<int> Filtered(const std::string& filter) {
    std::set<int> indexes;
    if (filter.empty()) {
      table_.SetFiltered(false);
    } else {
      table_.SetFilterText(filter);
      table_.SetFiltered(true);
    }
    for (table_.First(); !table_.Eof(); table_.Next()) {
      indexes.insert(table_.FieldByName("Index").AsInteger());
    }
    // Checks the engine's count against the distinct rows the walk met, so a count that ignores
    // the filter shows up as well.
    EXPECT_EQ(table_.RecordCount(), static_cast<int>(indexes.size()));
    return indexes;
  }

  // Runs 5 groups with 4 rounds each, 20 filters per call. The sequence depends on nothing but the
  // generator's state, so callers passing equally seeded generators get the same filters.
  void CheckEveryCase(std::mt19937& random) {
    const std::vector<Term> pool = {{"alp"}, {"ta"},          {"\xE9"}, {"it's"},
                                    {"gam"}, {"beta", true},  {"ca", true},
                                    {"zz"},  {"beta-r"},      {"omega", true}};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
    std::uniform_int_distribution<int> term_count(0, 2);
    for (const GroupCase& group : GroupCases()) {
      for (int round = 0; round < 4; ++round) {
        std::vector<Term> terms;
        // Draws zero to two terms, and the same term may come twice. "zz" occurs in no generated
        // word, so it yields an empty result.
        for (int t = term_count(random); t > 0; --t) terms.push_back(pool[pick(random)]);
        std::string filter = QuickSearchSql(terms);
        if (!group.sql.empty()) filter += (filter.empty() ? "" : " AND ") + group.sql;
        SCOPED_TRACE(std::string(group.name) + ": " + filter);
        std::set<int> expected;
        for (const Row& row : rows_) {
          if (Passes(row, terms, group)) expected.insert(row.index);
        }
        EXPECT_EQ(Filtered(filter), expected);
      }
    }
    // Leaves the table unfiltered for the caller's next step, such as closing it to add indexes.
    table_.SetFiltered(false);
  }

  TLEDRADatabase database_;
  TLEDRATable table_;
  std::vector<Row> rows_;
};

TEST_F(ClipFilterTest, FilterTextsMatchABruteForceScan) {
  std::mt19937 random(20240611);
  Generate(RowCount(), random);
  {
    SCOPED_TRACE("without indexes");
    // Each pass starts again from seed 7 and so repeats the same filters; a failure in a later
    // pass alone points to the indexes or the order.
    std::mt19937 cases(7);
    CheckEveryCase(cases);
  }
  table_.Close();  // indexes are added through an exclusive cursor
  table_.AddIndex("ByParent", "ParentId", 0);
  table_.AddIndex("ByTitle", "Title", ixCaseInsensitive);
  table_.Open();
  {
    SCOPED_TRACE("with indexes");
    std::mt19937 cases(7);
    CheckEveryCase(cases);
  }
  // Changes the order in which the walk visits the rows; the expected sets stay the same.
  table_.SetIndexName("ByParent");
  {
    SCOPED_TRACE("in the order of the ParentId index");
    std::mt19937 cases(7);
    CheckEveryCase(cases);
  }
}

}  // namespace
}  // namespace dbc
