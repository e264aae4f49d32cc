// Conditions as filters verify them: the rewrite of bare boolean operands, very long operator
// chains, and the program's own conditions over the clip table.
#include <gtest/gtest.h>

#include <string>

#include "dbengine/core/values/sql_literals.h"
#include "dbengine/sql/expression_tree.h"
#include "sample_table.h"

namespace dbe::testing {
namespace {

using ConditionTest = SampleTableTest;

TEST_F(ConditionTest, BareBooleanOperandsBecomeComparisonsWithTrue) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"Active", "(= Active TRUE)"},
      {"NOT Active", "(NOT (= Active TRUE))"},
      {"Active AND Hits", "(AND (= Active TRUE) (= Hits TRUE))"},
      {"c OR a > 1", "(OR (= c TRUE) (> a 1))"},
      {"Active = TRUE", "(= Active TRUE)"},
      {"TRUE", "(= TRUE TRUE)"},
      {"IsOdd(a)", "(= (IsOdd#98 a) TRUE)"},
      {"IF(c THEN Active ELSE FALSE)", "(= (IF#67 c Active FALSE) TRUE)"},
      {"CAST(a AS BOOLEAN) AND Big", "(AND (= (CAST#50 a) TRUE) (= Big TRUE))"},
      {"TEXTSEARCH('x' IN Name)", "(= (TEXTSEARCH#94 'x' Name) TRUE)"},
      {"IF(c THEN 1 ELSE 2) > 1", "(> (IF#67 c 1 2) 1)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    std::unique_ptr<TExpToken> tree = Verified(row.text);
    EXPECT_EQ(TreeText(tree.get()), row.tree);
    EXPECT_EQ(tree->DataType, kDataTypeBoolean);
    // Verifying again changes nothing.
    verifier_.Verify(*tree, true, true);
    EXPECT_EQ(TreeText(tree.get()), row.tree);
  }
}

TEST_F(ConditionTest, RewrittenNodesKeepTheirPlaceAndPositions) {
  std::unique_ptr<TExpToken> tree = Verified("a > 1 AND\n  Active");
  TExpToken& comparison = *tree->Right;
  EXPECT_EQ(comparison.Text, "=");
  EXPECT_EQ(comparison.Parent, tree.get());
  ASSERT_NE(comparison.Left, nullptr);
  EXPECT_EQ(comparison.Left->ColumnName, "Active");
  EXPECT_EQ(comparison.Left->Parent, &comparison);
  EXPECT_EQ(comparison.Left->Line, 2);
  EXPECT_EQ(comparison.Left->Column, 3);
  EXPECT_EQ(comparison.Right->Text, "TRUE");
  EXPECT_EQ(comparison.Right->Value[0], 1);
  EXPECT_EQ(comparison.Right->DataSize, 2);
}

TEST_F(ConditionTest, WithoutTheRewriteOperandsStayAndStringsAreNeverRewritten) {
  std::unique_ptr<TExpToken> tree = Verified("Active", false);
  EXPECT_EQ(tree->Kind, kKindColumn);
  // A string filter passes unchanged; its owner then refuses it as no boolean expression.
  tree = Verified("Name");
  EXPECT_EQ(tree->Kind, kKindColumn);
  EXPECT_EQ(tree->DataType, kDataTypeString);
  EXPECT_EQ(tree->Parent, nullptr);
}

TEST_F(ConditionTest, NullOperandsAreRefusedWhereNotAllowedButIsNullStillWorks) {
  std::unique_ptr<TExpToken> tree = Parse("Name IS NULL AND a IS NOT NULL");
  EXPECT_NO_THROW(verifier_.Verify(*tree, true, false));
  tree = Parse("Name = NULL");
  try {
    verifier_.Verify(*tree, true, false);
    FAIL() << "no error";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorMessage(),
              "Expected NULL, FixedChar, GUID, String, Memo, or BLOB expression but instead "
              "found NULL in filter expression");
    EXPECT_EQ(error.ErrorColumn(), 8);
  }
}

TEST_F(ConditionTest, ColumnsStayUnboundWithoutACallback) {
  verifier_.SetColumnCallback(nullptr, nullptr);
  std::unique_ptr<TExpToken> tree = Verified("Unknown", true);
  EXPECT_EQ(tree->Kind, kKindColumn);
  EXPECT_EQ(tree->FieldNo, 0);
}

TEST_F(ConditionTest, VeryLongOperatorChainsVerifyWithoutRecursion) {
  std::string ors = "a = 0";
  std::string sums = "a";
  for (int i = 1; i < 5000; ++i) {
    ors += " OR a = " + std::to_string(i);
    sums += " + " + std::to_string(i % 7);
  }
  std::unique_ptr<TExpToken> tree = Verified(ors);
  EXPECT_EQ(tree->DataType, kDataTypeBoolean);
  tree = Verified(sums + " > 1 AND Active");
  EXPECT_EQ(tree->Left->Left->DataType, kDataTypeInteger);
  // A right-leaning chain built by hand is walked the same way.
  auto root = std::make_unique<TExpToken>();
  TExpToken* node = root.get();
  for (int i = 0; i < 10000; ++i) {
    node->Kind = kKindBinary;
    node->Code = kCodeAnd;
    node->Left = std::make_unique<TExpToken>();
    node->Left->Kind = kKindColumn;
    node->Left->ColumnName = 'c';
    node->Right = std::make_unique<TExpToken>();
    node = node->Right.get();
  }
  node->Kind = kKindColumn;
  node->ColumnName = "Active";
  verifier_.Verify(*root, true, true);
  EXPECT_EQ(root->DataType, kDataTypeBoolean);
  EXPECT_EQ(TreeText(root->Left.get()), "(= c TRUE)");
}

// The clip table as the program creates it.
class ClipTableTest : public VerifierTest {
 protected:
  ClipTableTest() {
    using namespace classlib;
    const struct {
      const char* name;
      TFieldType type;
      std::int32_t size;
    } clip_fields[] = {
        {"Index", ftAutoInc, 0},          {"UserKeywords", ftString, 80},
        {"ClipType", ftString, 80},       {"ParentId", ftInteger, 0},
        {"ParentGroup", ftString, 80},    {"OtherGroups", ftString, 255},
        {"Application", ftString, 128},   {"FullApplicationPath", ftString, 255},
        {"WindowTitle", ftString, 128},   {"Title", ftString, 160},
        {"Description", ftMemo, 0},       {"ImageIndex", ftInteger, 0},
        {"ExcerptText", ftString, 255},   {"ClipText", ftMemo, 0},
        {"CreationDateTime", ftDateTime, 0}, {"ModificationDateTime", ftDateTime, 0},
        {"ViewDateTime", ftDateTime, 0},  {"MarkDateTime", ftDateTime, 0},
        {"DueDateTime", ftDateTime, 0},   {"IsFavorite", ftBoolean, 0},
        {"UserFlag", ftString, 60},       {"UserCheckbox", ftBoolean, 0},
        {"UserRating", ftString, 60},     {"Protected", ftBoolean, 0},
        {"Ordering", ftFloat, 0},         {"ClipFormatNum", ftInteger, 0},
        {"DataSize", ftInteger, 0},       {"FileList", ftMemo, 0},
        {"FileCount", ftInteger, 0},      {"HashText", ftInteger, 0},
        {"ClipBlobInfo", ftString, 80},   {"ClipBlob", ftBlob, 0},
        {"Formats", ftString, 80},        {"BlobSize", ftInteger, 0},
    };
    for (const auto& field : clip_fields) fields_.Add(field.name, field.type, field.size);
  }

  // The date-time text that replaces a relative date-time variable.
  static std::string QuotedDateTime(double days_before_now) {
    const double now = 46004.6;  // 13 December 2025, 14:24
    std::string text = DateTimeToSQLStr(now - days_before_now, false);
    return "'" + text + "'";
  }

  // The built-in virtual groups' conditions with their variables replaced as the program
  // replaces them (recycle bin 7 with 8 below it; clipboard 2 with 3 and 4 below it).
  static std::string Replaced(std::string text) {
    const std::pair<std::string, std::string> variables[] = {
        {"IsInRecyleBin", "(ParentId = 7 OR ParentID = 8)"},
        {"IsInClipboardNew", "(ParentId = 4)"},
        {"IsInClipboardOld", "(ParentId = 3)"},
        {"IsInClipboard", "(ParentId = 2 OR ParentID = 3 OR ParentID = 4)"},
        {"IsInFavorites", "IsFavorite=true"},
        {"DateTimeCurrent", QuotedDateTime(0)},
        {"DateTimeMinusOneDay", QuotedDateTime(1)},
        {"DateTimeMinusThirtyMinutes", QuotedDateTime(1.0 / 48)},
        {"DateTimeMinusSevenDays", QuotedDateTime(7)},
    };
    for (const auto& [name, replacement] : variables) {
      for (std::size_t at = text.find(name); at != std::string::npos;
           at = text.find(name, at + replacement.size())) {
        text.replace(at, name.size(), replacement);
      }
    }
    return text;
  }
};

TEST_F(ClipTableTest, TheProgramsConditionsVerifyAsBooleanFilters) {
  const std::string conditions[] = {
      // Group membership: a group's subtree, "All" without the recycle bin, one group.
      "(ParentId = 5 OR ParentID = 9 OR ParentID = 14 OR ParentID = 12)",
      "NOT ((ParentId = 7 OR ParentID = 8))",
      "((ParentId = 6))",
      // The built-in virtual groups after their variables are replaced.
      Replaced("IsFavorite=true AND NOT (IsInRecyleBin)"),
      Replaced("NOT (IsInRecyleBin) AND (ModificationDateTime>=DateTimeMinusOneDay)"),
      // A virtual group's condition joined with its membership.
      "( (" + std::string("(ParentId = 6)") + ") OR (" +
          Replaced("NOT (IsInRecyleBin) AND (ModificationDateTime>=DateTimeMinusOneDay)") +
          ") )",
      Replaced("IsInClipboardNew OR IsInClipboardOld AND IsInFavorites"),
      Replaced("ModificationDateTime>=DateTimeMinusOneDay AND "
               "ModificationDateTime<DateTimeCurrent"),
      Replaced("CreationDateTime > DateTimeMinusSevenDays AND NOT IsInClipboard"),
      "DataSize > 100000",
      // Quick search: a term, a negated term, a term with a quote and one with a tab.
      "(Lower(ClipText) LIKE '%abc%' OR Lower(Title) LIKE '%abc%' OR "
      "Lower(Application) LIKE '%abc%' OR Lower(Description) LIKE '%abc%' OR "
      "Lower(UserKeywords) LIKE '%abc%') AND NOT (Lower(ClipText) LIKE '%it''s%' OR "
      "Lower(Title) LIKE '%it''s%' OR Lower(Application) LIKE '%it''s%' OR "
      "Lower(Description) LIKE '%it''s%' OR Lower(UserKeywords) LIKE '%it''s%') AND "
      "(Lower(ClipText) LIKE '%a'+#9+'b%' OR Lower(Title) LIKE '%a'+#9+'b%' OR "
      "Lower(Application) LIKE '%a'+#9+'b%' OR Lower(Description) LIKE '%a'+#9+'b%' OR "
      "Lower(UserKeywords) LIKE '%a'+#9+'b%')",
  };
  for (const std::string& text : conditions) {
    SCOPED_TRACE(text);
    std::unique_ptr<TExpToken> tree = Verified(text);
    EXPECT_EQ(tree->DataType, kDataTypeBoolean);
  }
}

TEST_F(ClipTableTest, ReplacedDateTimesBecomeTimestampConstants) {
  std::unique_ptr<TExpToken> tree =
      Verified(Replaced("ModificationDateTime>=DateTimeMinusOneDay"));
  ASSERT_EQ(tree->Right->Kind, kKindConstant);
  EXPECT_EQ(tree->Right->DataType, kDataTypeTimestamp);
  EXPECT_EQ(tree->Right->DataSize, 8);
  EXPECT_EQ(tree->Left->FieldNo, fields_.FindField("ModificationDateTime"));
}

}  // namespace
}  // namespace dbe::testing
