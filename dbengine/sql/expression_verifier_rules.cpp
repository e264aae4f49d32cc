// The verifier's shared rules: sizes of declared types, string constants read as dates and
// times, the result of a list of alternatives, and the rewrite of bare boolean operands.
#include <memory>
#include <string>

#include "dbengine/sql/expression_verifier.h"
#include "dbengine/sql/verifier_type_sets.h"
#include "dbengine/sql/verifier_values.h"

namespace dbe {

using namespace verifier_sets;

namespace {

constexpr std::int64_t kMaxDeclaredLength = 512;
constexpr std::string_view kLengthMessage =
    "Length argument must be greater than 0 and less than or equal to 512";
constexpr std::string_view kScaleMessage =
    "Scale argument must be an integer less than or equal to 4 but greater than or equal to 0";

// Types whose values the rewrite compares with TRUE.
constexpr TTypeSet kRewrittenTypes = kBooleanLikeTypes;

}  // namespace

void TExpressionVerifier::SetTypeSize(TExpToken& node) {
  TExpToken* argument0 = node.GetArgument(0);
  TExpToken* argument1 = node.GetArgument(1);
  TExpToken* argument2 = node.GetArgument(2);
  const auto length_of = [this](TExpToken& argument) {
    CheckIntegerOperand(argument, false);
    return WholeNumberValue(argument);
  };
  const auto size_of_value = [argument0]() {
    return argument0 != nullptr ? argument0->DataSize : 10;
  };
  switch (node.DataType) {
    case kDataTypeString: {
      if (node.SubType == kSubTypeGuid) {
        node.SetDataSize(39);
        break;
      }
      if (argument1 == nullptr) {
        node.SetDataSize(size_of_value());
        break;
      }
      const std::int64_t length = length_of(*argument1);
      // The range test comes first, so that doubling a wide length cannot overflow.
      if (length < 1 || length > kMaxDeclaredLength) ErrorAt(node, kLengthMessage);
      const std::int64_t bytes = node.SubType == kSubTypeWideChar ? length * 2 : length;
      if (bytes > kMaxDeclaredLength) ErrorAt(node, kLengthMessage);
      node.SetDataSize(static_cast<std::int32_t>(length + 1));
      break;
    }
    case kDataTypeBytes:
    case kDataTypeVarBytes: {
      const std::int64_t length =
          argument1 != nullptr ? length_of(*argument1) : size_of_value();
      if (length < 1 || length > kMaxDeclaredLength) ErrorAt(node, kLengthMessage);
      node.SetDataSize(static_cast<std::int32_t>(length));
      break;
    }
    case kDataTypeBlob:
      if (argument0 != nullptr) node.SetDataSize(argument0->DataSize);
      break;
    case kDataTypeBcd:
      node.SetDataSize(FixedValueSize(kDataTypeBcd));
      if (argument1 != nullptr && argument2 != nullptr) {
        // The whole value must be in range: read as a byte, 260 would pass as 4.
        const std::int64_t scale = length_of(*argument2);
        if (scale < 0 || scale > 4) ErrorAt(*argument2, kScaleMessage);
        node.Scale = static_cast<std::uint8_t>(scale);
      }
      break;
    default:
      if (FixedValueSize(node.DataType) != 0) node.SetDataSize(FixedValueSize(node.DataType));
      break;
  }
}

void TExpressionVerifier::CoerceStringConstant(const TExpToken& reference, TExpToken& other) {
  if (!kDateTimeTypes.Contains(reference.DataType)) return;
  if (other.Kind != kKindConstant || other.DataType != kDataTypeString) return;
  if (!ConvertDateTimeText(other, reference.DataType)) {
    ErrorExpectedType(other, kDateTimeTypes, kNoSubType);
  }
  other.SetDataSize(reference.DataSize);
  other.Scale = reference.Scale;
}

void TExpressionVerifier::VerifyResultList(std::string_view name, std::int32_t first,
                                           bool /*null_allowed*/, bool rewrite_booleans,
                                           TExpToken& node) {
  const std::int32_t count = node.ArgumentCount();
  // Only a NULL written as such counts: a column's NULL (also one a join has put in as a
  // constant for the current row, which keeps the column's type) is a value of this row.
  bool all_null = true;
  for (std::int32_t i = first; i < count; ++i) {
    const TExpToken* argument = node.GetArgument(i);
    const bool null_literal = argument == nullptr ||
                              (argument->Kind == kKindConstant && argument->IsNull != 0 &&
                               argument->DataType == kDataTypeUnknown);
    if (!null_literal) all_null = false;
  }
  if (all_null) {
    ErrorAt(Argument(node, first), "At least one of the " + std::string(name) + " expression " +
                                       "arguments must be a non-NULL value");
  }
  for (std::int32_t i = first; i + 1 < count; ++i) {
    TExpToken& current = Argument(node, i);
    TExpToken& next = Argument(node, i + 1);
    CoerceStringConstant(current, next);
    CoerceStringConstant(next, current);
    CheckAssignable(current, next, true);
  }
  // The widest alternative decides: the first one, then any that is longer or has more
  // decimals.
  const auto take = [&node](const TExpToken& argument) {
    node.DataType = argument.DataType;
    node.SubType = argument.SubType;
    node.SetDataSize(argument.DataSize);
    node.Scale = argument.Scale;
  };
  take(Argument(node, first));
  for (std::int32_t i = first; i < count; ++i) {
    const TExpToken& argument = Argument(node, i);
    if (node.DataSize < argument.DataSize || node.Scale < argument.Scale) take(argument);
  }
  RewriteBooleanOperand(node, rewrite_booleans);
}

void TExpressionVerifier::RewriteBooleanOperand(TExpToken& node, bool rewrite_booleans) {
  if (!rewrite_booleans || !kRewrittenTypes.Contains(node.DataType)) return;
  if (node.Parent != nullptr) {
    const TExpCode parent_code = node.Parent->Code;
    if (parent_code != kCodeNot && parent_code != kCodeAnd && parent_code != kCodeOr) return;
  }
  // The node keeps its place in the tree (its owner's pointer stays valid) and becomes
  // "copy = TRUE"; the copy takes over the node's operands and arguments.
  auto copy = std::make_unique<TExpToken>();
  copy->Assign(node);
  copy->TakeOperands(node);
  copy->Line = node.Line;
  copy->Column = node.Column;
  copy->Parent = &node;
  for (TExpToken* child : {copy->Left.get(), copy->Right.get()}) {
    if (child != nullptr) child->Parent = copy.get();
  }
  for (const std::unique_ptr<TExpToken>& argument : copy->Arguments) {
    if (argument != nullptr) argument->Parent = copy.get();
  }

  auto true_constant = std::make_unique<TExpToken>();
  true_constant->Text = "TRUE";
  true_constant->Kind = kKindConstant;
  true_constant->DataType = kDataTypeBoolean;
  true_constant->SetDataSize(2);
  true_constant->Value[0] = 1;  // 16-bit little-endian 1
  true_constant->Line = node.Line;
  true_constant->Column = node.Column;
  true_constant->Parent = &node;

  node.Text = std::string("=");  // GCC 12 misreads a char-pointer assignment
  node.Kind = kKindBinary;
  node.Code = kCodeEqual;
  node.DataType = kDataTypeBoolean;
  node.SetDataSize(2);
  node.Left = std::move(copy);
  node.Right = std::move(true_constant);
}

}  // namespace dbe
