// The byte-buffer form of trees: node records with golden bytes, round trips of every kind,
// the old peers' kind numbers, damaged buffers, and chains too long for recursion.
#include "dbengine/sql/expression_tree_buffer.h"

#include <gtest/gtest.h>

#include "dbengine/sql/expression_reducer.h"
#include "dbengine/sql/expression_text.h"
#include "dbengine/sql/expression_tree_search.h"
#include "evaluator_fixture.h"

namespace dbe::testing {
namespace {

using TreeBufferTest = EvaluatorTest;
using Bytes = std::vector<std::uint8_t>;

TEST(ExpTokenRecord, GoldenBytes) {
  TExpToken node;
  node.Text = 'A';
  node.ColumnName = 'A';
  node.Kind = kKindColumn;
  node.Code = 0;
  node.FieldNo = 0x0102;
  node.DataType = kDataTypeInteger;
  node.SetDataSize(4);
  node.Value[0] = 0x2A;
  node.PartialLength = 3;
  node.LeftOffset = 0x11;
  EXPECT_EQ(node.GetRecordSize(), 117);
  Bytes buffer;
  EXPECT_EQ(node.WriteRecord(buffer, 0), 117);
  const Bytes expected = {
      1, 0, 0, 0, 'A',                 // Text
      1, 0, 0, 0, kKindColumn,         // Kind
      1, 0, 0, 0, 0,                   // Code
      1, 0, 0, 0, 0,                   // OptimizeLevel
      1, 0, 0, 0, 'A',                 // ColumnName
      2, 0, 0, 0, 0x02, 0x01,          // FieldNo
      4, 0, 0, 0, 4, 0, 0, 0,          // DataSize
      4, 0, 0, 0, 0x2A, 0, 0, 0,       // Value
      1, 0, 0, 0, 0,                   // IsNull
      4, 0, 0, 0, 3, 0, 0, 0,          // PartialLength
      1, 0, 0, 0, 0,                   // CaseInsensitive
      1, 0, 0, 0, 0,                   // reserved
      1, 0, 0, 0, kDataTypeInteger,    // DataType
      1, 0, 0, 0, 0,                   // SubType
      1, 0, 0, 0, 0,                   // Scale
      4, 0, 0, 0, 0x11, 0, 0, 0,       // LeftOffset
      4, 0, 0, 0, 0, 0, 0, 0,          // RightOffset
      4, 0, 0, 0, 0, 0, 0, 0,          // argument count
      4, 0, 0, 0, 0, 0, 0, 0,          // ArgumentsOffset
  };
  EXPECT_EQ(buffer, expected);
  TExpToken read;
  EXPECT_EQ(read.ReadRecord(buffer, 0), 117);
  EXPECT_TRUE(read.IsSame(node));
  EXPECT_EQ(read.FieldNo, 0x0102);
  EXPECT_EQ(read.Text, "A");
}

TEST_F(TreeBufferTest, EveryKindRoundTrips) {
  const char* texts[] = {
      "NOT (a > 1) AND -x < 2 OR Name || 'b' = 'c'",
      "Name LIKE 'a%' ESCAPE '\\' AND a IN (1, 2, 3) AND a BETWEEN 1 AND 2",
      "CASE a WHEN 1 THEN 'x' ELSE 'y' END = COALESCE(Name, 'z')",
      "NULLIF(a, 3) > 0 AND EXTRACT(YEAR FROM D1) = 2000 AND x IS NULL",
      "Name = 'Smi*'",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::unique_ptr<TExpToken> tree = Verified(text, true);
    const TEvaluationContext context{};
    std::unique_ptr<TExpToken> reduced = ReduceExpression(tree.get(), context, false, false);
    for (TExpToken* source : {tree.get(), reduced.get()}) {
      Bytes buffer;
      const std::int32_t written = WriteExpressionTree(source, buffer);
      EXPECT_EQ(written, static_cast<std::int32_t>(buffer.size()));
      std::unique_ptr<TExpToken> copy;
      EXPECT_EQ(ReadExpressionTree(buffer, copy), written);
      EXPECT_TRUE(SameExpressionTree(source, copy.get()));
      std::string a;
      std::string b;
      ExpressionToText(source, a);
      ExpressionToText(copy.get(), b);
      EXPECT_EQ(a, b);

      // An old peer's numbering on the wire, the memory numbering after reading.
      ConvertTokenKindsForWrite(source);
      WriteExpressionTree(source, buffer);
      ConvertTokenKindsAfterRead(source);
      ReadExpressionTree(buffer, copy);
      ConvertTokenKindsAfterRead(copy.get());
      EXPECT_TRUE(SameExpressionTree(source, copy.get()));
    }
  }
  Bytes buffer;
  EXPECT_EQ(WriteExpressionTree(nullptr, buffer), 0);
  std::unique_ptr<TExpToken> none;
  EXPECT_EQ(ReadExpressionTree({}, none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(TreeBufferTest, DamagedBuffersAreRefused) {
  std::unique_ptr<TExpToken> tree = Verified("a IN (1, 2) AND Name = 'x'", true);
  Bytes buffer;
  WriteExpressionTree(tree.get(), buffer);
  std::unique_ptr<TExpToken> copy;
  for (std::size_t cut = 0; cut < buffer.size(); cut += 7) {
    SCOPED_TRACE(cut);
    const Bytes shorter(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(cut));
    if (cut == 0) continue;
    EXPECT_THROW(ReadExpressionTree(shorter, copy), EExpressionBufferCorrupt);
  }
  Bytes huge_count = buffer;
  // The root's argument count (an AND has none) claims more records than the buffer holds.
  const std::size_t count_at = static_cast<std::size_t>(tree->GetRecordSize()) - 12;
  huge_count[count_at] = 0xFF;
  huge_count[count_at + 3] = 0x7F;
  EXPECT_THROW(ReadExpressionTree(huge_count, copy), EExpressionBufferCorrupt);
  Bytes wrong_width = buffer;
  wrong_width[4 + tree->Text.size()] = 2;  // the Kind item claims two bytes
  EXPECT_THROW(ReadExpressionTree(wrong_width, copy), EExpressionBufferCorrupt);
}

TEST_F(TreeBufferTest, LongChainsNeedNoRecursion) {
  // Built as the verifier leaves "a+a+...+a > 0" (parsing that text is the grammar's test).
  tree_ = Verified("a > 0", false);
  TExpToken column;
  column.Assign(*tree_->Left);
  for (int i = 1; i < 100000; ++i) {
    auto sum = std::make_unique<TExpToken>();
    sum->Text = '+';
    sum->Kind = kKindBinary;
    sum->Code = kCodeAdd;
    sum->DataType = kDataTypeInteger;
    sum->SetDataSize(4);
    sum->Right = std::make_unique<TExpToken>();
    sum->Right->Assign(column);
    sum->Left = std::move(tree_->Left);
    tree_->Left = std::move(sum);
  }
  EvaluateExpression(*tree_, &record_, nullptr, &TColumnRecord::FillColumn, 0);
  EXPECT_EQ(ValueText(*tree_), "TRUE");
  const TEvaluationContext context{};
  std::unique_ptr<TExpToken> reduced = ReduceExpression(tree_.get(), context, false, false);
  tree_.reset();  // a tree of 200,000 nodes is large: one at a time
  EvaluateExpression(*reduced, &record_, nullptr, &TColumnRecord::FillColumn, 0);
  EXPECT_EQ(ValueText(*reduced), "TRUE");
  std::string printed;
  ExpressionToText(reduced.get(), printed);
  EXPECT_EQ(printed.size(), 100000 + 3 * 99999 + 4);
  Bytes buffer;
  WriteExpressionTree(reduced.get(), buffer);
  const std::string reduced_text = printed;
  reduced.reset();
  std::unique_ptr<TExpToken> copy;
  ReadExpressionTree(buffer, copy);
  ExpressionToText(copy.get(), printed);
  EXPECT_EQ(printed, reduced_text);
}

}  // namespace
}  // namespace dbe::testing
