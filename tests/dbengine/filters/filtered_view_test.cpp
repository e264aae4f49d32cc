// A filtered cursor shows exactly the rows a plain evaluation of the same condition selects, in
// the order of its active index, whether the optimizer answers the condition from indexes or
// every record is tested; its record count and positions agree with that list.
#include <gtest/gtest.h>

#include <random>

#include "filter_fixture.h"

namespace dbe::testing {
namespace {

// One condition in two forms: text is parsed by the engine, and passes decides the same question
// in plain C++ on a ClipRow. The tests compare the two outcomes, so both members must change
// together.
struct Condition {
  std::string text;
  std::function<bool(const ClipRow&)> passes;
};

// Comparisons of an integer column as the expression language evaluates them: a NULL value
// equals nothing but NULL, differs from every value and orders against nothing.
bool CompareInt(const std::optional<std::int32_t>& value, const std::string& op,
                std::int32_t constant) {
  // constant is never NULL here, so a missing value passes for "<>" alone: without a rating,
  // "Rating <> 3" holds while "Rating = 3" and "Rating <= 3" fail.
  if (!value) return op == "<>";
  if (op == "=") return *value == constant;
  if (op == "<>") return *value != constant;
  if (op == "<") return *value < constant;
  if (op == ">") return *value > constant;
  if (op == "<=") return *value <= constant;
  // What remains is ">=", the sixth operator Op() can give; an operator added there needs its own
  // line above, or it would be tested as ">=".
  return *value >= constant;
}

// Builds random conditions from one seeded generator, so a seed repeats the same sequence on each
// run. An added, removed or reordered draw changes the conditions that follow it.
class ConditionMaker {
 public:
  explicit ConditionMaker(std::uint32_t seed) : random_(seed) {}

  // Above depth 0 five draws in eight give an atom and one each gives NOT, AND and OR; at depth 0
  // the modulus of 5 leaves only atoms. Make(2) thus nests at most two operators deep and joins at
  // most four atoms.
  Condition Make(int depth) {
    const unsigned choice = random_() % (depth > 0 ? 8 : 5);
    if (choice < 5) return Atom();
    Condition a = Make(depth - 1);
    // The parentheses keep the operand whole, whatever operators it contains. Negation is
    // two-valued: a row with a NULL rating fails "Rating = 3" and so passes its NOT.
    if (choice == 5) return {"NOT (" + a.text + ")", [a](const ClipRow& r) { return !a.passes(r); }};
    Condition b = Make(depth - 1);
    if (choice == 6) {
      return {"(" + a.text + ") AND (" + b.text + ")",
              [a, b](const ClipRow& r) { return a.passes(r) && b.passes(r); }};
    }
    return {"(" + a.text + ") OR (" + b.text + ")",
            [a, b](const ClipRow& r) { return a.passes(r) || b.passes(r); }};
  }

 private:
  std::string Op() {
    static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">="};
    return kOps[random_() % 6];
  }
  std::string Word() { return clip_rows::Words()[random_() % clip_rows::Words().size()]; }

  Condition IntComparison(const std::string& column,
                          std::function<std::optional<std::int32_t>(const ClipRow&)> value,
                          std::int32_t constant) {
    // Drawn once and kept, because a second call of Op() would advance the generator and could
    // give the text and the predicate different operators.
    const std::string op = Op();
    return {column + " " + op + " " + std::to_string(constant),
            [value, op, constant](const ClipRow& r) { return CompareInt(value(r), op, constant); }};
  }

  // Picks one of twelve kinds of comparison. Each drawn value goes into the text and is captured
  // by value, since the predicate outlives this call.
  Condition Atom() {
    switch (random_() % 12) {
      case 0:
        return IntComparison("ParentId", [](const ClipRow& r) { return r.parent; },
                             1 + static_cast<std::int32_t>(random_() % clip_rows::kGroups));
      case 1:
        return IntComparison("DataSize", [](const ClipRow& r) { return r.size; },
                             static_cast<std::int32_t>(random_() % 100000));
      case 2:
        return IntComparison("Rating", [](const ClipRow& r) { return r.rating; },
                             1 + static_cast<std::int32_t>(random_() % 5));
      case 3:
        return IntComparison("Weight", [](const ClipRow& r) { return r.weight; },
                             static_cast<std::int32_t>(random_() % 10));
      case 4: {
        // A prefix of one to three characters; substr stops at the end of a shorter word.
        const std::string prefix = Word().substr(0, 1 + random_() % 3);
        return {"Title LIKE '" + prefix + "%'",
                [prefix](const ClipRow& r) { return r.title.starts_with(prefix); }};
      }
      case 5: {
        // The second and third characters, so "mail" gives "ai" and the match usually lies inside
        // a word. An empty word would make substr throw.
        const std::string part = Word().substr(1, 2);
        return {"Title LIKE '%" + part + "%'",
                [part](const ClipRow& r) { return r.title.find(part) != std::string::npos; }};
      }
      case 6: {
        const std::string word = Word();
        return {"ClipText LIKE '%" + word + "%'",
                [word](const ClipRow& r) { return r.text.find(word) != std::string::npos; }};
      }
      case 7: {
        const std::string bound = Word().substr(0, 2);
        const bool above = random_() % 2 == 0;
        return {std::string("Title ") + (above ? ">" : "<") + " '" + bound + "'",
                [bound, above](const ClipRow& r) { return above ? r.title > bound : r.title < bound; }};
      }
      case 8: {
        const std::int32_t a = 1 + static_cast<std::int32_t>(random_() % clip_rows::kGroups);
        const std::int32_t b = 1 + static_cast<std::int32_t>(random_() % clip_rows::kGroups);
        const bool negated = random_() % 2 == 0;
        return {std::string("ParentId ") + (negated ? "NOT IN" : "IN") + " (" +
                    std::to_string(a) + ", " + std::to_string(b) + ")",
                [a, b, negated](const ClipRow& r) {
                  // The comparison with negated flips the result for NOT IN: with the list (3, 7),
                  // parent 4 gives false != true, so the row passes.
                  return (r.parent == a || r.parent == b) != negated;
                }};
      }
      case 9: {
        std::int32_t low = static_cast<std::int32_t>(random_() % 100000);
        std::int32_t high = static_cast<std::int32_t>(random_() % 100000);
        // BETWEEN takes the lower bound first and includes both ends: draws of 700 and 200 become
        // BETWEEN 200 AND 700. Unswapped, the plain test would match no size at all.
        if (low > high) std::swap(low, high);
        const bool negated = random_() % 2 == 0;
        return {"DataSize " + std::string(negated ? "NOT BETWEEN " : "BETWEEN ") +
                    std::to_string(low) + " AND " + std::to_string(high),
                [low, high, negated](const ClipRow& r) {
                  return (r.size >= low && r.size <= high) != negated;
                }};
      }
      case 10:
        return {"IsFavorite = TRUE", [](const ClipRow& r) { return r.favorite; }};
      // The remaining draw, 11: a trailing * in an equality is expected to match as a prefix,
      // hence starts_with.
      default: {
        const std::string word = Word();
        return {"Title = '" + word + "*'",
                [word](const ClipRow& r) { return r.title.starts_with(word); }};
      }
    }
  }

  std::mt19937 random_;
};

class FilteredViewTest : public SharedTableTest {
 protected:
  // The view of the condition through each of the index orders, optimized and not.
  void ExpectView(const Condition& condition, std::int32_t index_number) {
    SCOPED_TRACE(condition.text + " by index " + std::to_string(index_number));
    const std::vector<std::int32_t> expected = Expected(condition.passes, index_number);
    // Both modes are held against the plain list rather than against each other, so an error they
    // share still shows.
    for (const bool optimize : {true, false}) {
      SCOPED_TRACE(optimize ? "optimized" : "every record tested");
      cursor_.SetIndexNumber(index_number);
      // Set before the filter is added. The loop ends with it false, so a test that needs the
      // optimizer after ExpectView must turn it on again.
      Filters().OptimizeFilters = optimize;
      TFilter& filter = AddActive(condition.text);
      EXPECT_EQ(Shown(), expected);
      EXPECT_EQ(cursor_.GetRecordCount(), static_cast<std::int32_t>(expected.size()));
      EXPECT_EQ(Filters().FilteredCount(), static_cast<std::int32_t>(expected.size()));
      ExpectPositions(expected);
      // Removed so that the next pass starts without this condition. A failed ASSERT in
      // ExpectPositions returns only from that helper, so this line is still reached.
      Filters().DropFilter(&filter);
    }
  }

  void ExpectPositions(const std::vector<std::int32_t>& expected) {
    // An empty view has no record to move to, and back() below needs at least one id.
    if (expected.empty()) return;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    const auto count = static_cast<std::int32_t>(expected.size());
    // First, middle and last, counted from one: 5 rows give 1, 3 and 5, and a single row gives 1
    // three times. The id list counts from zero, hence number - 1.
    for (const std::int32_t number : {1, (count + 1) / 2, count}) {
      ASSERT_TRUE(cursor_.SetToRecordNumber(number));
      EXPECT_EQ(cursor_.GetRecordNumber(), number);
      ASSERT_EQ(cursor_.GetCurrentRecord(record, false), 0);
      EXPECT_EQ(clip_rows::IdOf(cursor_, record), expected[static_cast<std::size_t>(number - 1)]);
    }
    // The end lies behind the last record, so one step back must reach it and report the full
    // count as its number.
    cursor_.SetToEnd();
    ASSERT_EQ(cursor_.GetPriorRecord(record), 0);
    EXPECT_EQ(clip_rows::IdOf(cursor_, record), expected.back());
    EXPECT_EQ(cursor_.GetRecordNumber(), count);
  }
};

TEST_F(FilteredViewTest, RandomConditionsMatchPlainEvaluation) {
  ConditionMaker maker(99);
  const std::int32_t orders[] = {0, clip_rows::kByTitle, clip_rows::kBySizeDescending,
                                 clip_rows::kByRating};
  // One maker serves the whole loop, so the 24 conditions continue a single sequence; i % 4 gives
  // each order six of them.
  for (int i = 0; i < 24; ++i) {
    ExpectView(maker.Make(2), orders[i % 4]);
  }
}

TEST_F(FilteredViewTest, QuickSearchWithinAGroup) {
  const Condition cases[] = {
      {"(ClipText LIKE '%http%' OR Title LIKE '%http%') AND ParentId = 7",
       [](const ClipRow& r) {
         // The parentheses matter in both forms: AND binds tighter than OR, so without them rows
         // of other groups containing "http" would pass.
         return (r.text.find("http") != std::string::npos ||
                 r.title.find("http") != std::string::npos) && r.parent == 7;
       }},
      {"ParentId = 3 AND LOWER(ClipText) LIKE '%mail%' AND NOT (Application = 'shell')",
       [](const ClipRow& r) {
         // The text is searched as it stands although the filter lowers it first, so the two agree
         // only while the rows spell "mail" in lower case.
         return r.parent == 3 && r.text.find("mail") != std::string::npos &&
                r.application != "shell";
       }},
      {"IsFavorite = TRUE AND ClipText LIKE '%zeta%'",
       [](const ClipRow& r) { return r.favorite && r.text.find("zeta") != std::string::npos; }},
  };
  for (const Condition& condition : cases) {
    ExpectView(condition, 0);
    ExpectView(condition, clip_rows::kByTitle);
  }
}

}  // namespace
}  // namespace dbe::testing
