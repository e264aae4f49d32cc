// Generated SELECTs run by the engine and by SQLite over the same rows: results compared as
// multisets, or as sequences under ORDER BY; generated INSERTs, UPDATEs and DELETEs compared by
// their row counts and the tables they leave. The engine's NULL rules (NULL = NULL holds, an
// ordering comparison with NULL fails, a NULL text orders as the empty text) are written into
// the SQLite side; the engine's side is the statement as the program would write it.
// QVN_SQL_DIFF_QUERIES sets the number of queries for a longer run by hand.
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

// One fragment in both dialects. A builder draws its random choices once and puts the outcome into
// both texts, so the two sides describe the same statement however deeply the fragments nest.
struct Sql {
  std::string engine;
  std::string sqlite;
};

Sql operator+(const Sql& a, const Sql& b) { return {a.engine + b.engine, a.sqlite + b.sqlite}; }
Sql Same(const std::string& text) { return {text, text}; }

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  // Gives 0 to n - 1, so Pick(11) - 5 spans -5 to 5. n must be positive, as it is the divisor.
  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::string Table() { return Pick(2) == 0 ? "t1" : "t2"; }

  // A numeric operand over the qualifier's columns; plain, it computes no conditional.
  Sql Number(const std::string& q, bool plain = false) {
    return Number(q, q, plain);
  }

  // The same over two qualifiers' columns (a join's tables): CASE in both forms, COALESCE and
  // NULLIF may mix them.
  Sql Number(const std::string& q, const std::string& r, bool plain) {
    // A plain operand draws from cases 0 to 4 only, which hold no condition. This is what ends the
    // recursion: case 6 asks for a predicate at depth 2, and a predicate at that depth asks for
    // plain operands.
    switch (plain ? Pick(5) : Pick(9)) {
      case 0: return Same(q + "x");
      case 1: return Same(q + "k");
      case 2: return Same(std::to_string(Pick(11) - 5));
      case 3: return Same("(" + q + "x + " + q + "k)");
      case 4: return Same("(" + q + "w * 2 - " + q + "l)");
      case 5: {
        // No NULL among the WHEN values: there the written form and SQLite agree.
        const std::string a = std::to_string(Pick(5) - 2);
        const std::string b = std::to_string(Pick(5));
        // The two WHEN values may be equal, and then the first branch wins: with a = 2 and b = 2,
        // an x of 2 gives the k column. In about three of ten texts the ELSE is missing, and an x
        // that matches neither value gives NULL.
        return Same("CASE " + q + "x WHEN " + a + " THEN " + r + "k WHEN " + b + " THEN " +
                    std::to_string(Pick(7)) + (Chance(70) ? " ELSE " + r + "w" : "") + " END");
      }
      case 6: {
        const Sql condition = Predicate(r, 2);
        const std::string result = Chance(50) ? q + "x" : std::to_string(Pick(5));
        return Sql{"CASE WHEN " + condition.engine, "CASE WHEN " + condition.sqlite} +
               Same(" THEN " + result + " ELSE " + r + "k END");
      }
      case 7: return Same("COALESCE(" + q + "x, " + r + "k, " + std::to_string(Pick(5)) + ")");
      // When q and r are the same and the second operand is x, the result is NULL whatever x
      // holds.
      default: return Same("NULLIF(" + q + "x, " + r + (Chance(50) ? "k)" : "x)"));
    }
  }

  // A chain of many comparisons joined by one operator, long enough to pass a cursor's filter
  // count.
  Sql LongChain(const std::string& q) {
    const bool any = Chance(50);
    // 65 to 264 terms. OR goes with = and AND with <>, since the other pairings would be decided
    // almost at once: no x equals two different values, and nearly any x differs from one of them.
    const int terms = 65 + Pick(200);
    Sql chain = Same("(");
    for (int i = 0; i < terms; ++i) {
      if (i > 0) chain = chain + Same(any ? " OR " : " AND ");
      const std::string column = q + (Pick(2) == 0 ? "x" : "k");
      const std::string value = std::to_string(Pick(40) - 20);
      chain = chain + Compare(Same(column), Same(value), any ? "=" : "<>", false);
    }
    return chain + Same(")");
  }

  // Writes one comparison for both sides, with the engine's NULL rules spelled out for SQLite.
  // Each SQLite form yields 0 or 1 and not NULL, which a surrounding NOT depends on. Equality is
  // handled before the text case, so texts use IS as well: a NULL text orders like the empty text
  // but does not equal it.
  Sql Compare(const Sql& a, const Sql& b, const std::string& op, bool text) {
    const std::string l = a.sqlite;
    const std::string r = b.sqlite;
    // IS holds for two NULLs and is 0 when only one side is NULL, where SQLite's own = would give
    // NULL in both cases.
    if (op == "=") return {a.engine + " = " + b.engine, "(" + l + " IS " + r + ")"};
    if (op == "<>") return {a.engine + " <> " + b.engine, "(" + l + " IS NOT " + r + ")"};
    // A NULL text is replaced by the empty one before ordering: NULL < 'b' becomes '' < 'b' and
    // holds, while NULL > 'b' fails.
    if (text) {
      return {a.engine + " " + op + " " + b.engine,
              "(COALESCE(" + l + ",'') " + op + " COALESCE(" + r + ",''))"};
    }
    // With a NULL operand SQLite's result is NULL, and NOT NULL is still NULL, so the row would be
    // lost. With the 0 in its place, NOT (x < 3) keeps a row whose x is NULL.
    if (op == "<" || op == ">") {
      return {a.engine + " " + op + " " + b.engine, "COALESCE(" + l + " " + op + " " + r + ", 0)"};
    }
    // Only <= and >= arrive here. They include equality, so two NULLs satisfy them, while one NULL
    // against a number does not: NULL <= NULL gives 1, NULL <= 3 gives 0.
    return {a.engine + " " + op + " " + b.engine,
            "(CASE WHEN " + l + " IS NULL OR " + r + " IS NULL THEN (" + l + " IS NULL AND " + r +
                " IS NULL) ELSE " + l + " " + op + " " + r + " END)"};
  }

  Sql Predicate(const std::string& q, int depth) { return Predicate(q, q, depth); }

  // A condition over q's columns whose conditionals may read r's.
  Sql Predicate(const std::string& q, const std::string& r, int depth) {
    static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">="};
    // From depth 2 on only the leaf kinds 0 to 4 are drawn, so nesting ends. A call at depth 0 can
    // hold connectives on two levels, such as an AND inside a NOT; a call at depth 1 can hold them
    // on one.
    const int kind = depth > 1 ? Pick(5) : Pick(11);
    switch (kind) {
      case 0: {
        const bool plain = depth > 1;
        return Compare(Number(q, r, plain), Number(q, r, plain), kOps[Pick(6)], false);
      }
      case 8: {
        // After # a wildcard stands for itself: '%#_%' finds the stored text b_c by its
        // underscore, and 'a#%%' finds a%b but not ab.
        static const char* const kEscaped[] = {"'a#%%'", "'%#_%'", "'b#_c'", "'a##%'", "'#%%'"};
        const std::string pattern = std::string(kEscaped[Pick(5)]) + " ESCAPE '#'";
        // LIKE on a NULL text is NULL in SQLite; the 0 makes it a plain failure, so that NOT
        // around it holds.
        return {q + "s LIKE " + pattern, "COALESCE(" + q + "s LIKE " + pattern + ", 0)"};
      }
      case 9: {
        // A text CASE and COALESCE, compared as texts.
        const std::string text = Chance(50)
            ? "CASE WHEN " + r + "x > 0 THEN " + q + "s ELSE 'b' END"
            : "COALESCE(" + q + "s, " + r + "s, 'ab')";
        return Compare(Same(text), Same(Chance(50) ? "'b'" : "'ab'"), kOps[Pick(6)], true);
      }
      // The long chain is drawn only at depth 0, so it forms the whole WHERE condition and does
      // not stand under AND, OR or NOT.
      case 10: return depth == 0 ? LongChain(q) : Same(q + "x IS NULL");
      case 1: {
        static const char* const kTexts[] = {"'ab'", "'b'", "'ca'", "'bb'", "'abc'"};
        return Compare(Same(q + "s"), Same(kTexts[Pick(5)]), kOps[Pick(6)], true);
      }
      case 2: {
        static const char* const kPatterns[] = {"'a%'", "'%b%'", "'_b'", "'c%'"};
        const std::string pattern = kPatterns[Pick(4)];
        return {q + "s LIKE " + pattern, "COALESCE(" + q + "s LIKE " + pattern + ", 0)"};
      }
      case 3: {
        const std::string list = std::to_string(Pick(5) - 2) + ", " + std::to_string(Pick(5));
        // A NULL x makes IN return NULL in SQLite, hence the 0, as for LIKE.
        return {q + "x IN (" + list + ")", "COALESCE(" + q + "x IN (" + list + "), 0)"};
      }
      case 4: return Same(q + (Pick(2) == 0 ? "x IS NULL" : "s IS NOT NULL"));
      // The parentheses keep the pair together when it becomes an operand of another connective:
      // without them, an OR placed beside an AND would be regrouped by precedence.
      case 5: return Same("(") + Predicate(q, r, depth + 1) + Same(" AND ") + Predicate(q, r, depth + 1) + Same(")");
      case 6: return Same("(") + Predicate(q, r, depth + 1) + Same(" OR ") + Predicate(q, r, depth + 1) + Same(")");
      // Negation is written alike for both sides because every SQLite leaf above gives 0 or 1; a
      // leaf that could give NULL would make the two sides disagree here.
      default: return Same("NOT (") + Predicate(q, r, depth + 1) + Same(")");
    }
  }

  Sql Column(const std::string& q) {
    switch (Pick(6)) {
      case 0: return Same(q + "x");
      case 1: return Same(q + "s");
      case 2: return Same(q + "k");
      case 3: return Same("COALESCE(" + q + "x, " + q + "k, 0)");
      case 4: {
        const Sql condition = Predicate(q, 2);
        return {"CASE WHEN " + condition.engine + " THEN 1 ELSE 0 END",
                "CASE WHEN " + condition.sqlite + " THEN 1 ELSE 0 END"};
      }
      default: return Same("(" + q + "l - " + q + "w)");
    }
  }

  // ordered tells the comparison to keep the row order. It may be set only when the ORDER BY
  // leaves no choice among unequal rows; otherwise a correct result could be reported as a
  // difference.
  struct Query {
    Sql text;
    bool ordered = false;
  };

  // An INSERT, UPDATE or DELETE over one of the tables.
  Sql Change() {
    const std::string table = Table();
    switch (Pick(5)) {
      case 0: {
        const std::string values = std::to_string(Pick(6)) + ", " + std::to_string(Pick(11) - 5) +
                                   ", " + (Chance(30) ? "NULL" : "'b'") + ", " +
                                   std::to_string(Pick(7)) + ", " + std::to_string(Pick(50));
        return Same("INSERT INTO " + table + " (k, x, s, w, l) VALUES (" + values + ")");
      }
      case 1: {
        // The rows come from the other table, so the statement does not read what it is inserting.
        const std::string other = table == "t1" ? "t2" : "t1";
        return Same("INSERT INTO " + table + " (k, x, s, w, l) SELECT k, x, s, w, l FROM " +
                    other + " WHERE ") + Predicate("", 1);
      }
      case 2:
      case 3: {
        Sql text = Same("UPDATE " + table + " SET x = ") + Number("");
        // Raising k moves the row within the ByK index in the indexed setting. A walk along that
        // index that met a moved row again would show up as a k raised twice.
        if (Chance(40)) text = text + Same(", k = k + 1");
        if (Chance(30)) text = text + Same(", s = 'ca'");
        return text + Same(" WHERE ") + Predicate("", 0);
      }
      default: return Same("DELETE FROM " + table + " WHERE ") + Predicate("", 1);
    }
  }

  // ORDER BY integer keys with many equal values, and TOP: the key columns come first.
  struct TopQuery {
    Sql text;
    std::size_t key_columns = 0;
  };
  // walked: one key, k or x (indexed in one setting, so that the rows come along its index
  // and TOP ends the walk), under a condition that reads the records.
  TopQuery TopWithTies(bool walked = false) {
    static const char* const kKeys[] = {"k", "w", "x"};
    // Walked queries take one key, at index 0 or 2 of kKeys, that is k or x, the two columns that
    // get an index. The others take one or two keys out of all three.
    const std::size_t key_columns = walked ? 1 : 1 + static_cast<std::size_t>(Pick(2));
    const int first = walked ? 2 * Pick(2) : Pick(3);
    std::vector<std::string> keys = {kKeys[first]};
    // Adding 1 or 2 modulo 3 cannot land on the first key again: from x (index 2) it gives k (0)
    // or w (1).
    if (key_columns == 2) keys.push_back(kKeys[(first + 1 + Pick(2)) % 3]);
    std::string select = "SELECT ";
    std::string order;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      select += keys[i] + ", ";
      order += (i > 0 ? ", " : "") + keys[i] + (Chance(50) ? " DESC" : "");
    }
    Sql text = Same(select + "s, l FROM " + Table());
    if (walked) {
      // The outer NOT keeps the condition from being a simple comparison on the key.
      text = text + Same(" WHERE NOT (") + Predicate("", 1) + Same(")");
    } else if (Chance(50)) {
      text = text + Same(" WHERE ") + Predicate("", 1);
    }
    const std::string top = std::to_string(1 + Pick(12));
    text.engine += " ORDER BY " + order + " TOP " + top;
    text.sqlite += " ORDER BY " + order + " LIMIT " + top;
    return {text, key_columns};
  }

  Query Make() {
    switch (Pick(6)) {
      case 0: return Plain(false);
      case 1: return Plain(true);
      case 2: return Grouped();
      case 3: return SetOperation();
      case 4: return Join(false);
      default: return Join(true);
    }
  }

 private:
  Query Plain(bool distinct) {
    const std::string table = Table();
    Sql select = Same(distinct ? "SELECT DISTINCT " : "SELECT ");
    std::vector<Sql> columns;
    for (int i = 0, n = 1 + Pick(3); i < n; ++i) columns.push_back(Column(""));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // The aliases c0, c1 and so on give the ORDER BY below a name for computed columns too.
      select = select + Same(i > 0 ? ", " : "") + columns[i] + Same(" AS c" + std::to_string(i));
    }
    select = select + Same(" FROM " + table);
    if (Chance(80)) select = select + Same(" WHERE ") + Predicate("", 0);
    Query query{select};
    if (Chance(40)) {
      // Every column ordered, so that ties are equal rows and TOP takes the same rows.
      std::string order;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        order += (i > 0 ? ", " : "") + std::string("c") + std::to_string(i) +
                 (Chance(50) ? " DESC" : "");
      }
      const int top = 1 + Pick(6);
      query.text.engine += " ORDER BY " + order + " TOP " + std::to_string(top);
      query.text.sqlite += " ORDER BY " + order + " LIMIT " + std::to_string(top);
      query.ordered = true;
    }
    return query;
  }

  // The grouped column stands anywhere in the select list, beside an aggregate of itself, and
  // HAVING may test it as a plain column.
  Query Grouped() {
    const std::string table = Table();
    std::vector<std::string> columns = {"k", "COUNT(*) AS n", "COUNT(k) AS ck", "SUM(x) AS sx",
                                        "MIN(s) AS ms", "MAX(l) AS ml"};
    // Moves k to a random place by exchange: a draw of 3 puts SUM(x) first and k fourth, and a
    // draw of 0 leaves the list as it is.
    std::swap(columns[0], columns[static_cast<std::size_t>(Pick(6))]);
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + column;
    Sql select = Same("SELECT " + list + " FROM " + table);
    if (Chance(60)) select = select + Same(" WHERE ") + Predicate("", 1);
    select = select + Same(" GROUP BY k");
    switch (Pick(5)) {
      case 0: select = select + Same(" HAVING COUNT(*) > " + std::to_string(Pick(3))); break;
      // Rows with a NULL k form one group, and this condition keeps just that group.
      case 1: select = select + Same(" HAVING k IS NULL"); break;
      case 2: {
        static const char* const kOps[] = {"=", "<>", "<", ">="};
        select = select + Same(" HAVING ") +
                 Compare(Same("k"), Same(std::to_string(Pick(6))), kOps[Pick(4)], false);
        break;
      }
      case 3:
        // COUNT(k) skips NULLs and is 0 for the NULL group, so that group fails here even though
        // NULL <> 3 holds under the engine's rules.
        select = select + Same(" HAVING COUNT(k) > 1 AND ") +
                 Compare(Same("k"), Same(std::to_string(Pick(6))), "<>", false);
        break;
      default: break;
    }
    return {select};
  }

  Query SetOperation() {
    static const char* const kOperations[] = {"UNION", "UNION ALL", "INTERSECT", "EXCEPT"};
    const std::string operation = kOperations[Pick(4)];
    // Both SELECTs return the same two column types, as the set operations need. UNION ALL keeps
    // duplicates, and the multiset comparison notices when a row appears too often or too seldom.
    Sql text = Same("SELECT x, s FROM t1 WHERE ") + Predicate("", 1) + Same(" " + operation + " ") +
               Same("SELECT x, s FROM t2 WHERE ") + Predicate("", 1);
    return {text};
  }

  Query Join(bool three) {
    static const char* const kKinds[] = {"INNER JOIN", "LEFT OUTER JOIN", "RIGHT OUTER JOIN",
                                         "JOIN"};
    // Pick(3) leaves out the bare JOIN, which only the second join can draw. In a three-way query
    // t3 is t2 again under another name.
    const std::string first = kKinds[Pick(3)];
    Sql text = Same("SELECT t1.x, t2.s, t2.k") + Same(three ? ", t3.x" : "") +
               Same(" FROM t1 " + first + " t2 ON ") +
               Compare(Same("t1.k"), Same("t2.k"), "=", false);
    if (Chance(40)) {
      // A join condition whose conditionals read both tables.
      text = text + Same(" AND ") + Compare(Number("t2.", "t1.", false), Number("t1.", true),
                                            Pick(2) == 0 ? "=" : "<>", false);
    }
    if (three) {
      const std::string second = kKinds[Pick(4)];
      text = text + Same(" " + second + " t2 t3 ON ") +
             Compare(Same("t3.x"), Same(Pick(2) == 0 ? "t2.x" : "t1.x"), "=", false);
    }
    if (Chance(50)) {
      // r equals q in half the cases and names the other table in the rest: with first_table true,
      // a true Chance gives t1 again and a false one t2; with first_table false, true gives t2 and
      // false t1.
      const bool first_table = Pick(2) == 0;
      // The conditionals may read the other table's columns.
      text = text + Same(" WHERE ") +
             Predicate(first_table ? "t1." : "t2.", Chance(50) == first_table ? "t1." : "t2.", 1);
    }
    // Replaces the text built so far with a comma join, whose join condition stands in WHERE. Its
    // SQLite side spells out by hand what Compare would write for = and >.
    if (Chance(20)) {
      text.engine = "SELECT t1.x, t2.s FROM t1, t2 WHERE t1.k = t2.k AND t1.x > t2.x";
      text.sqlite = "SELECT t1.x, t2.s FROM t1, t2 WHERE (t1.k IS t2.k) AND COALESCE(t1.x > t2.x, 0)";
    }
    return {text};
  }

  std::mt19937 random_;
};

// Returns each value as text, and NULL as an empty cell, the form the engine's rows are compared
// in. A statement that does not prepare is reported as a test failure and gives no rows.
Rows SqliteRows(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    return {};
  }
  Rows rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<Cell> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      // NULL has to be told apart first: sqlite3_column_text returns a null pointer for it, from
      // which no string can be built.
      if (sqlite3_column_type(statement, i) == SQLITE_NULL) {
        row.emplace_back();
      } else {
        // The text belongs to the statement and lasts only until the next step, so the cell takes
        // a copy.
        row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  return rows;
}

class SqliteDifferentialTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &sqlite_), SQLITE_OK);
    sqlite3_exec(sqlite_, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // The fixed seed gives every test the same starting tables, so a difference can be reproduced.
    // One generator fills both tables in turn, so t2 gets other rows than t1.
    std::mt19937 random(20261214);
    const std::vector<std::string> texts = {"a",  "ab", "abc", "b",   "ba",
                                            "ca", "c",  "bb",  "a%b", "b_c"};
    const auto maybe = [&](std::string value) -> Cell {
      if (random() % 5 == 0) return std::nullopt;
      return value;
    };
    for (const char* table : {"t1", "t2"}) {
      Rows rows;
      for (int i = 0; i < 40; ++i) {
        // Small ranges over 40 rows make repeated keys and ties certain. The cast to int comes
        // before the subtraction, because 3 - 5 in unsigned arithmetic would wrap round instead of
        // giving -2.
        rows.push_back({maybe(std::to_string(static_cast<int>(random() % 6))),
                        maybe(std::to_string(static_cast<int>(random() % 11) - 5)),
                        maybe(texts[random() % texts.size()]),
                        maybe(std::to_string(static_cast<int>(random() % 7))),
                        maybe(std::to_string(static_cast<long long>(random() % 2000) - 1000))});
      }
      std::vector<IndexSpec> indexes;
      // Columns are counted from 1, so ByK covers k and ByX covers x.
      if (GetParam()) indexes = {{"ByK", {1}}, {"ByX", {2}}};
      db_.CreateTable(table,
                      {{"k", classlib::ftInteger}, {"x", classlib::ftInteger},
                       {"s", classlib::ftString, 8}, {"w", classlib::ftSmallint},
                       {"l", classlib::ftLargeint}},
                      indexes, rows);
      std::string create = std::string("CREATE TABLE ") + table + "(k INTEGER, x INTEGER, s TEXT, w INTEGER, l INTEGER)";
      sqlite3_exec(sqlite_, create.c_str(), nullptr, nullptr, nullptr);
      // An index changes how SQLite finds rows, not which rows it returns, so ByX needs no
      // counterpart here.
      if (GetParam()) {
        sqlite3_exec(sqlite_, (std::string("CREATE INDEX ") + table + "k ON " + table + "(k)").c_str(),
                     nullptr, nullptr, nullptr);
      }
      for (const auto& row : rows) {
        std::string insert = std::string("INSERT INTO ") + table + " VALUES(";
        for (std::size_t i = 0; i < row.size(); ++i) {
          if (i > 0) insert += ",";
          // Only column 2, s, is text and gets quotes. The texts contain no quote themselves, so
          // they go in unescaped.
          insert += !row[i] ? "NULL" : i == 2 ? "'" + *row[i] + "'" : *row[i];
        }
        sqlite3_exec(sqlite_, (insert + ")").c_str(), nullptr, nullptr, nullptr);
      }
    }
  }
  void TearDown() override { sqlite3_close(sqlite_); }

  QueryDatabase db_;
  sqlite3* sqlite_ = nullptr;
  std::optional<Generator> generator_;  // one per seed
};

TEST_P(SqliteDifferentialTest, GeneratedSelectsAgree) {
  const char* count_text = std::getenv("QVN_SQL_DIFF_QUERIES");
  // The number counts queries per seed: the default of 60 makes 180 in all.
  const int count = count_text != nullptr ? std::atoi(count_text) : 60;
  const std::uint32_t seeds[] = {GetParam() ? 7u : 11u, GetParam() ? 41u : 43u,
                                 GetParam() ? 73u : 79u};
  int failures = 0;
  for (int i = 0; i < count * 3 && failures < 5; ++i) {
    // Starts a new generator at the beginning of each seed's share: with 60 queries, at i = 0, 120
    // / 2 = 60 and 120. A count of 0 does not reach the division, as the loop condition fails
    // first.
    if (i % count == 0) generator_.emplace(seeds[i / count]);
    const Generator::Query query = generator_->Make();
    SCOPED_TRACE(query.text.engine);
    Rows engine_rows;
    try {
      engine_rows = db_.Select(query.text.engine);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
      ++failures;
      continue;
    }
    Rows sqlite_rows = SqliteRows(sqlite_, query.text.sqlite);
    // Once sorted, two results are equal exactly when they hold the same rows equally often, so
    // repeated rows still count.
    if (!query.ordered) {
      std::ranges::sort(engine_rows);
      std::ranges::sort(sqlite_rows);
    }
    if (engine_rows != sqlite_rows) {
      ++failures;
      ADD_FAILURE() << "differs from SQLite: " << query.text.sqlite << " (engine "
                    << engine_rows.size() << " rows, SQLite " << sqlite_rows.size() << ")";
    }
  }
}

// TOP over ORDER BY keys with ties: SQLite may take other rows among the last key's ties, so
// the keys are compared in order, and the whole rows of every key before the last one.
void ExpectTopAgreesOnKeys(QueryDatabase& db, sqlite3* sqlite, const Generator::TopQuery& query) {
  SCOPED_TRACE(query.text.engine);
  const Rows engine_rows = db.Select(query.text.engine);
  const Rows sqlite_rows = SqliteRows(sqlite, query.text.sqlite);
  const auto keys_of = [&](const Rows& rows) {
    Rows keys;
    for (const auto& row : rows) keys.emplace_back(row.begin(), row.begin() + query.key_columns);
    return keys;
  };
  const Rows engine_keys = keys_of(engine_rows);
  // A failed ASSERT leaves this function, so the checks below can rely on both sides having the
  // same keys in the same order.
  ASSERT_EQ(engine_keys, keys_of(sqlite_rows));
  // Without rows there is no last key to take from back().
  if (engine_keys.empty()) return;
  // Drops the rows that share the last key, where TOP may have cut through a tie. With keys 1, 1,
  // 2 under TOP 3, the row with key 2 is left out and the two with key 1 must agree in full.
  const auto before_last_key = [&](Rows rows) {
    std::erase_if(rows, [&](const auto& row) {
      return std::vector<Cell>(row.begin(), row.begin() + query.key_columns) ==
             engine_keys.back();
    });
    std::ranges::sort(rows);
    return rows;
  };
  EXPECT_EQ(before_last_key(engine_rows), before_last_key(sqlite_rows));
}

TEST_P(SqliteDifferentialTest, TopWithTiesAgreesOnKeys) {
  Generator generator(GetParam() ? 23 : 29);
  for (int i = 0; i < 30; ++i) ExpectTopAgreesOnKeys(db_, sqlite_, generator.TopWithTies());
}

// The same over tables with deleted records, ordered by one key under a NOT: with the key's
// index the walk tests the condition on the records it meets and stops at TOP.
TEST_P(SqliteDifferentialTest, TopWalkOverDeletedRowsAgreesOnKeys) {
  for (const char* table : {"t1", "t2"}) {
    // The same text serves both sides: a NULL l does not satisfy the comparison in either, so
    // those rows stay.
    const std::string change = std::string("DELETE FROM ") + table + " WHERE l < -400";
    // Requires that something was deleted, as otherwise the walk would meet no deleted records.
    EXPECT_GT(db_.Change(change), 0);
    ASSERT_EQ(sqlite3_exec(sqlite_, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  Generator generator(GetParam() ? 31 : 37);
  for (int i = 0; i < 30; ++i) ExpectTopAgreesOnKeys(db_, sqlite_, generator.TopWithTies(true));
}

// Generated data changes: rows affected against changes(), then both tables compared.
TEST_P(SqliteDifferentialTest, GeneratedChangesAgree) {
  const char* count_text = std::getenv("QVN_SQL_DIFF_QUERIES");
  const int count = count_text != nullptr ? std::atoi(count_text) : 40;
  Generator generator(GetParam() ? 17 : 19);
  int failures = 0;
  // Changes build on one another, so once the tables differ, later rounds tend to report it again;
  // the first failure is the one to look at. A round can add two failures, one for each table.
  for (int i = 0; i < count && failures < 5; ++i) {
    const Sql change = generator.Change();
    SCOPED_TRACE(change.engine);
    std::int32_t affected = 0;
    try {
      affected = db_.Change(change.engine);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
      ++failures;
      // Skips SQLite as well, so that a change the engine refused is not made on one side alone.
      continue;
    }
    char* message = nullptr;
    if (sqlite3_exec(sqlite_, change.sqlite.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << message;
      sqlite3_free(message);
    }
    EXPECT_EQ(affected, sqlite3_changes(sqlite_));
    // Both tables are read back, not just the one named as the target, so a change that reached
    // the wrong table is noticed.
    for (const char* table : {"t1", "t2"}) {
      const std::string select = std::string("SELECT k, x, s, w, l FROM ") + table;
      Rows engine_rows = db_.Select(select);
      Rows sqlite_rows = SqliteRows(sqlite_, select);
      std::ranges::sort(engine_rows);
      std::ranges::sort(sqlite_rows);
      if (engine_rows != sqlite_rows) {
        ++failures;
        ADD_FAILURE() << table << " differs from SQLite after: " << change.sqlite;
      }
    }
  }
}

// Bool() runs each test twice, without and with the key indexes, on newly filled tables each time.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutKeyIndexes, SqliteDifferentialTest, ::testing::Bool());

}  // namespace
}  // namespace dbe::testing
