/*
 * Pins down the behavior of an expression tree node: how its value buffer grows and is reused, who
 * owns its operands and arguments, what counts as equal, and how its value is handed to a caller.
 * Column and FloatConstant build the small leaf nodes the tests combine. The last tests cover the
 * helpers that classify function nodes and name node kinds.
 */
#include "dbengine/sql/exp_token.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dbe {
namespace {

std::unique_ptr<TExpToken> Column(const char* name) {
  auto node = std::make_unique<TExpToken>();
  node->Kind = kKindColumn;
  node->ColumnName = name;
  return node;
}

// Text and value are given separately, so two constants can differ in spelling and still hold the
// same number. The data size is set before the copy so that the buffer has room for the eight
// bytes.
std::unique_ptr<TExpToken> FloatConstant(const char* text, double value) {
  auto node = std::make_unique<TExpToken>();
  node->Kind = kKindConstant;
  node->Text = text;
  node->DataType = kDataTypeFloat;
  node->SetDataSize(8);
  std::memcpy(node->Value.data(), &value, 8);
  return node;
}

// The small buffer exists from the start although the data size is 0, so a fixed-width value can
// be written without a first allocation.
TEST(ExpTokenTest, NewNodeHasAZeroedSmallBuffer) {
  const TExpToken node;
  EXPECT_EQ(node.BufferSize(), TExpToken::kSmallBufferSize);
  EXPECT_EQ(node.DataSize, 0);
  EXPECT_EQ(node.Kind, kKindNone);
  EXPECT_EQ(node.ArgumentCount(), 0);
  for (std::uint8_t byte : node.Value) ASSERT_EQ(byte, 0);
}

TEST(ExpTokenTest, BufferKeepsOneSmallSizeAndGrowsOnlyBeyondIt) {
  // 39 bytes are a GUID text of 38 characters with its braces, plus the terminator.
  static_assert(TExpToken::kSmallBufferSize >= 39, "every fixed-width value and a GUID fit");
  TExpToken node;
  struct Step {
    std::int32_t data_size;
    // The steps run on one node, so their order matters. Size 4 stays in the 40-byte buffer, 600
    // and 5000 grow it to exactly that size, and 3000 and 8 leave it at 5000. Only size 0 gives
    // the buffer up, after which 1 gets the small one again.
    std::int32_t buffer_size;
  } steps[] = {{4, 40}, {600, 600}, {5000, 5000}, {3000, 5000}, {8, 5000}, {0, 0}, {1, 40}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.data_size);
    node.SetDataSize(step.data_size);
    EXPECT_EQ(node.DataSize, step.data_size);
    EXPECT_EQ(node.BufferSize(), step.buffer_size);
  }
}

TEST(ExpTokenTest, GrowthKeepsBytesAndZeroFills) {
  TExpToken node;
  // Index 39 is the last byte of the small buffer and 2047 the last of the grown one, so both the
  // kept and the added range are checked to their ends.
  node.Value[39] = 7;
  node.SetBufferSize(2048);
  EXPECT_EQ(node.Value[39], 7);
  EXPECT_EQ(node.Value[2047], 0);
}

// Re-evaluating a node with values of changing sizes must not reallocate its buffer.
TEST(ExpTokenTest, SmallerValuesReuseTheBufferInPlace) {
  TExpToken node;
  node.SetDataSize(5000);
  // An unchanged address shows that no reallocation took place, which the buffer size alone would
  // not prove.
  const std::uint8_t* storage = node.Value.data();
  for (const std::int32_t size : {4, 700, 5000, 1, 4999}) {
    SCOPED_TRACE(size);
    node.SetDataSize(size);
    EXPECT_EQ(node.Value.data(), storage);
  }
}

// Setting entry 3 of a one-argument list makes it four long, with entries 1 and 2 null, so code
// that walks the arguments must expect null. The replaced node is returned to the caller, who then
// owns it; a new entry returns null. Reads outside the list, even at -1, give null as well.
TEST(ExpTokenTest, SetArgumentGrowsWithNullEntriesAndHandsBackTheOldOne) {
  TExpToken node;
  node.AddArgument(Column("a"));
  EXPECT_EQ(node.SetArgument(3, Column("d")), nullptr);
  EXPECT_EQ(node.ArgumentCount(), 4);
  EXPECT_EQ(node.GetArgument(1), nullptr);
  EXPECT_EQ(node.GetArgument(2), nullptr);
  EXPECT_EQ(node.GetArgument(3)->ColumnName, "d");
  EXPECT_EQ(node.GetArgument(7), nullptr);
  EXPECT_EQ(node.GetArgument(-1), nullptr);
  const auto old = node.SetArgument(0, Column("z"));
  EXPECT_EQ(old->ColumnName, "a");
  EXPECT_EQ(node.GetArgument(0)->ColumnName, "z");
}

// Constants are equal by value, so 1.0 and 1.00 match. Column names and table qualifiers ignore
// case, but a different CaseInsensitive flag makes two otherwise equal nodes differ.
TEST(ExpTokenTest, IsSameComparesValuesNotTextAndNamesIgnoringCase) {
  EXPECT_TRUE(FloatConstant("1.0", 1.0)->IsSame(*FloatConstant("1.00", 1.0)));
  EXPECT_FALSE(FloatConstant("1", 1.0)->IsSame(*FloatConstant("2", 2.0)));
  EXPECT_TRUE(Column("Name")->IsSame(*Column("NAME")));
  EXPECT_FALSE(Column("Name")->IsSame(*Column("Title")));

  auto a = Column("x");
  auto b = Column("x");
  a->TableQualifier = "Clips";
  b->TableQualifier = "clips";
  EXPECT_TRUE(a->IsSame(*b));
  b->CaseInsensitive = 1;
  EXPECT_FALSE(a->IsSame(*b));

  auto null_a = FloatConstant("NULL", 0);
  auto null_b = FloatConstant("NULL", 0);
  // Type, text and bytes are the same on both sides; the NULL flag alone must separate them.
  null_a->IsNull = 1;
  EXPECT_FALSE(null_a->IsSame(*null_b));
}

// Copying a node takes two steps: Assign copies its own data and leaves the source tree whole,
// then TakeOperands moves the left, right and argument subtrees over. After the second step the
// source has no operands left and must not be used as a complete expression.
TEST(ExpTokenTest, AssignCopiesTheNodeAndTakeOperandsMovesTheSubtrees) {
  TExpToken source;
  source.Text = "<>";
  source.Kind = kKindBinary;
  source.Code = kCodeNotEqual;
  source.Line = 4;
  source.PartialLength = 3;
  source.SetDataSize(2000);
  // The last byte of a value far larger than the small buffer, so a copy that stops early is
  // noticed.
  source.Value[1999] = 9;
  source.Left = Column("a");
  source.Right = Column("b");
  source.AddArgument(Column("c"));

  TExpToken copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Text, "<>");
  EXPECT_EQ(copy.Code, kCodeNotEqual);
  EXPECT_EQ(copy.PartialLength, 3);
  EXPECT_EQ(copy.DataSize, 2000);
  EXPECT_EQ(copy.Value[1999], 9);
  EXPECT_EQ(copy.Line, 0);  // positions are not copied
  EXPECT_EQ(copy.Left, nullptr);
  EXPECT_EQ(source.Left->ColumnName, "a");

  copy.TakeOperands(source);
  EXPECT_EQ(copy.Left->ColumnName, "a");
  EXPECT_EQ(copy.Right->ColumnName, "b");
  EXPECT_EQ(copy.ArgumentCount(), 1);
  EXPECT_EQ(source.Left, nullptr);
  EXPECT_EQ(source.ArgumentCount(), 0);
}

// A node can take over a computed value, with its type and scale, and still keep its own text and
// kind, and so its place in the expression.
TEST(ExpTokenTest, AssignValueCopiesOnlyTheValue) {
  auto source = FloatConstant("2.5", 2.5);
  source->Scale = 2;
  TExpToken target;
  target.Text = "x";
  target.Kind = kKindColumn;
  target.AssignValue(*source);
  EXPECT_EQ(target.Text, "x");
  EXPECT_EQ(target.Kind, kKindColumn);
  EXPECT_EQ(target.DataType, kDataTypeFloat);
  EXPECT_EQ(target.Scale, 2);
  EXPECT_TRUE(target.IsSame(target));
  double value = 0;
  std::memcpy(&value, target.Value.data(), 8);
  EXPECT_EQ(value, 2.5);
}

// A string of 601 bytes is passed as an 8-byte memo reference, while one of 513 bytes still
// travels as itself. A caller must size its buffer by GetValueSize, not by DataSize.
TEST(ExpTokenTest, LongStringsTravelAsMemoReferences) {
  TExpToken text;
  text.DataType = kDataTypeString;
  text.SetDataSize(601);
  EXPECT_EQ(text.GetValueType(), kDataTypeBlob);
  EXPECT_EQ(text.GetValueSubType(), kSubTypeMemo);
  EXPECT_EQ(text.GetValueSize(), 8);
  text.SetDataSize(513);
  EXPECT_EQ(text.GetValueType(), kDataTypeString);
  EXPECT_EQ(text.GetValueSize(), 513);
  TExpToken number;
  number.DataType = kDataTypeInteger;
  number.SetDataSize(4);
  EXPECT_EQ(number.GetValueSize(), 4);
}

// A reference is two 32-bit little-endian numbers, the length and then the offset chosen by the
// caller. The bytes themselves come from ReferencedBytes and must be stored at that offset
// separately. A short value is copied directly and has no referenced bytes.
TEST(ExpTokenTest, GetValueWritesReferencesOrCopies) {
  const auto read32 = [](const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
  };
  TExpToken text;
  text.DataType = kDataTypeString;
  text.SetDataSize(601);
  std::vector<std::uint8_t> reference(8, 0xEE);
  text.GetValue(reference, 40);
  EXPECT_EQ(read32(reference, 0), 601);  // a string's length counts its size
  EXPECT_EQ(read32(reference, 4), 40);    // where the caller puts the bytes
  EXPECT_EQ(text.ReferencedBytes().size(), 601u);
  // Only the subtype changes; the same 601 bytes are now reported as 600.
  text.SubType = kSubTypeMemo;
  text.GetValue(reference, 40);
  EXPECT_EQ(read32(reference, 0), 600);  // a memo's does not count the terminator

  TExpToken number;
  number.DataType = kDataTypeInteger;
  number.SetDataSize(4);
  number.Value[0] = 7;
  std::vector<std::uint8_t> copy(4, 0xEE);
  number.GetValue(copy, 0);
  EXPECT_EQ(copy, (std::vector<std::uint8_t>{7, 0, 0, 0}));
  EXPECT_TRUE(number.ReferencedBytes().empty());
}

// The column test needs exactly one argument, and that a column: with none or with two it fails,
// although the node is still a case function. A null node is accepted and answers false.
TEST(ExpTokenTest, CaseAndTextSearchTests) {
  TExpToken upper;
  upper.Kind = kKindFunction;
  upper.Code = kCodeUpper;
  EXPECT_TRUE(IsCaseFunction(&upper));
  EXPECT_FALSE(IsCaseFunctionOfColumn(&upper));
  upper.AddArgument(Column("Name"));
  EXPECT_TRUE(IsCaseFunctionOfColumn(&upper));
  upper.AddArgument(Column("Other"));
  EXPECT_FALSE(IsCaseFunctionOfColumn(&upper));
  EXPECT_FALSE(IsCaseFunction(nullptr));
  TExpToken search;
  search.Kind = kKindFunction;
  search.Code = kCodeTextSearch;
  EXPECT_TRUE(IsTextSearchCall(&search));
  EXPECT_FALSE(IsTextSearchCall(&upper));
}

// A kind can have no name for messages; the result is then an empty string, not an error.
TEST(ExpTokenTest, KindNames) {
  EXPECT_EQ(KindMessageName(kKindList), "extended binary operator");
  EXPECT_EQ(KindMessageName(kKindFunction), "function name");
  EXPECT_EQ(KindMessageName(kKindOldConstant), "");
}

}  // namespace
}  // namespace dbe
