// The verifier's walk over a tree and the rules of operators, predicates, columns and constants.
#include "dbengine/sql/expression_verifier.h"

#include <algorithm>
#include <vector>

#include "dbengine/sql/verifier_type_sets.h"
#include "dbengine/sql/verifier_values.h"

namespace dbe {

using namespace verifier_sets;

namespace {

// Counts one level of recursion for as long as it lives.
class DepthScope {
 public:
  explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int& depth_;
};

bool IsOperatorNode(const TExpToken& node) {
  return node.Kind == kKindUnary || node.Kind == kKindBinary;
}

bool IsText(TFieldDataType type) { return type == kDataTypeString || type == kDataTypeBlob; }

// The operand that the parser gives IS [NOT] NULL: a NULL constant without text. It is the
// predicate's own, never a NULL operand of the user's, so it passes even where NULL operands
// are refused.
bool IsNullTestOperand(const TExpToken& node) {
  return node.Kind == kKindConstant && node.IsNull != 0 && node.DataType == kDataTypeUnknown &&
         node.Text.empty();
}

}  // namespace

void TExpressionVerifier::Verify(TExpToken& node, bool rewrite_booleans, bool null_allowed) {
  depth_ = 0;
  VerifyTree(node, nullptr, {rewrite_booleans, null_allowed});
}

void TExpressionVerifier::VerifyTree(TExpToken& root, TExpToken* parent, Flags flags) {
  if (depth_ >= kMaxVerifyNestingDepth) {
    Error(root.Line, root.Column, "Invalid expression " + root.Text + " found ");
  }
  const DepthScope scope(depth_);
  root.Parent = parent;
  // Post-order over the operators: stage 0 verifies the left operand, stage 1 the right one,
  // stage 2 the operator itself. Any other node is verified when it is reached.
  struct Frame {
    TExpToken* node;
    int stage;
  };
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    TExpToken& node = *frame.node;
    if (!IsOperatorNode(node)) {
      stack.pop_back();
      VerifyLeaf(node, flags);
      continue;
    }
    TExpToken* operand = nullptr;
    if (frame.stage == 0) {
      frame.stage = 1;
      operand = node.Left.get();
    } else if (frame.stage == 1) {
      frame.stage = 2;
      if (node.Kind == kKindBinary) operand = node.Right.get();
    } else {
      stack.pop_back();
      FinishOperator(node, flags);
      continue;
    }
    if (operand != nullptr) {
      operand->Parent = &node;
      stack.push_back({operand, 0});  // frame is not used after this
    }
  }
}

void TExpressionVerifier::FinishOperator(TExpToken& node, Flags flags) {
  if (node.Left == nullptr) ErrorExpectedText(node, "expression");
  TExpToken& left = *node.Left;
  if (node.Kind == kKindUnary) {
    CheckUnaryOperand(node.Code, left, flags.null_allowed);
    node.DataType = UnaryResultType(node.Code, left.DataType);
    node.SubType = UnaryResultSubType(node.Code, left.DataType, left.SubType);
    node.SetDataSize(left.DataSize);
    node.Scale = left.Scale;
    return;
  }
  if (node.Right == nullptr) ErrorExpectedText(node, "expression");
  TExpToken& right = *node.Right;
  CoerceStringConstant(left, right);
  CoerceStringConstant(right, left);
  CheckBinaryOperands(node.Code, left, flags.null_allowed || IsNullTestOperand(right), right);
  node.DataType = BinaryResultType(node.Code, left.DataType, right.DataType);
  node.SubType =
      BinaryResultSubType(node.Code, left.DataType, right.SubType, right.DataType, left.SubType);
  if (node.Code == kCodeAdd && IsText(left.DataType) && IsText(right.DataType)) {
    // The size as a result type only: reserving it would make a chain of joins reserve memory
    // quadratic in its length; the buffer follows the value at evaluation.
    node.DataSize = ConcatenatedSize(left, right);
    node.Scale = 0;
    return;
  }
  switch (node.DataType) {
    case kDataTypeString:
      node.SetDataSize(std::max(left.DataSize, right.DataSize));
      break;
    case kDataTypeBlob:
      node.SetDataSize(8);
      break;
    case kDataTypeBcd:
      node.SetDataSize(FixedValueSize(kDataTypeBcd));
      node.Scale = std::max(left.Scale, right.Scale);
      return;
    default:
      if (FixedValueSize(node.DataType) == 0) return;  // no result type: size and scale stay
      node.SetDataSize(FixedValueSize(node.DataType));
      break;
  }
  node.Scale = 0;
}

void TExpressionVerifier::VerifyLeaf(TExpToken& node, Flags flags) {
  switch (node.Kind) {
    case kKindList:
      VerifyListPredicate(node, flags);
      break;
    case kKindColumn:
      if (node.ColumnName == "*" || ColumnCallback == nullptr) break;
      if (!ColumnCallback(UserData, node)) ErrorExpectedKind(node, {kKindColumn});
      RewriteBooleanOperand(node, flags.rewrite_booleans);
      break;
    case kKindConstant:
      RewriteBooleanOperand(node, flags.rewrite_booleans);
      break;
    case kKindFunction:
      VerifyFunction(node, flags);
      break;
    default:
      break;  // compare operators and read-back constants stay as they are
  }
}

void TExpressionVerifier::VerifyListPredicate(TExpToken& node, Flags flags) {
  const auto set_boolean_result = [&node]() {
    node.DataType = kDataTypeBoolean;
    node.SubType = kSubTypeNone;
    node.SetDataSize(2);
    node.Scale = 0;
  };
  switch (node.Code) {
    case kCodeLike:
    case kCodeNotLike: {
      TExpToken& value = VerifyArgument(node, 0, flags);
      TExpToken& pattern = VerifyArgument(node, 1, flags);
      TExpToken* escape = node.GetArgument(2);
      if (escape != nullptr) VerifyTree(*escape, &node, flags);
      CheckStringOperand(value, flags.null_allowed);
      CheckStringOperand(pattern, flags.null_allowed);
      if (escape != nullptr) CheckStringOperand(*escape, flags.null_allowed);
      set_boolean_result();
      break;
    }
    case kCodeInList:
    case kCodeBetween:
    case kCodeNotBetween:
    case kCodeNotInList:
    case kCodeInSelect:
    case kCodeNotInSelect: {
      TExpToken& value = VerifyArgument(node, 0, flags);
      const bool nested = node.Code == kCodeInSelect || node.Code == kCodeNotInSelect;
      const std::int32_t count = nested ? 2 : node.ArgumentCount();
      for (std::int32_t i = 1; i < count; ++i) {
        TExpToken& item = VerifyArgument(node, i, flags);
        CoerceStringConstant(value, item);
        CoerceStringConstant(item, value);
        CheckBinaryOperands(kCodeEqual, value, flags.null_allowed, item);
      }
      set_boolean_result();
      break;
    }
    default:
      break;
  }
}

TExpToken& TExpressionVerifier::Argument(TExpToken& node, std::int32_t index) {
  TExpToken* argument = node.GetArgument(index);
  if (argument == nullptr) ErrorExpectedText(node, "expression");
  return *argument;
}

TExpToken& TExpressionVerifier::VerifyArgument(TExpToken& node, std::int32_t index,
                                               Flags flags) {
  TExpToken& argument = Argument(node, index);
  VerifyTree(argument, &node, flags);
  return argument;
}

}  // namespace dbe
