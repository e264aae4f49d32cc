// The verifier's type and kind checks and the result types of operators.
#include "dbengine/sql/expression_verifier.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/verifier_type_sets.h"

namespace dbe {

using namespace verifier_sets;

namespace {

// Only the pair of type and subtype identifies a memo. Other BLOB subtypes count as binary in the
// rules below, which refuse them in comparisons and check them separately in assignments.
bool IsMemo(const TExpToken& node) {
  return node.DataType == kDataTypeBlob && node.SubType == kSubTypeMemo;
}

bool IsWholeNumber(TFieldDataType type) {
  return IsShortInteger(type) || type == kDataTypeLargeInt;
}

// The same set decides which operands the checks admit and which pairs the result rules treat as
// numbers, so adding a type to it changes both. NumericResultType would then give the new type BCD
// unless it also gets a rule there.
bool IsNumeric(TFieldDataType type) { return kNumericTypes.Contains(type); }

// The result of "+" (and of "-", "*" on numbers) for two numeric types.
TFieldDataType NumericResultType(TFieldDataType left, TFieldDataType right) {
  // Both types must already be numeric, which BinaryResultType tests before it calls. The tests
  // run from narrow to wide and the first match wins: two short integers give Integer, a short one
  // with a LargeInt gives LargeInt, and Float beats BCD, so BCD + Float is Float while BCD +
  // Integer is BCD.
  if (IsShortInteger(left) && IsShortInteger(right)) return kDataTypeInteger;
  if (IsWholeNumber(left) && IsWholeNumber(right)) return kDataTypeLargeInt;
  if (left == kDataTypeFloat || right == kDataTypeFloat) return kDataTypeFloat;
  return kDataTypeBcd;  // BCD with a whole number or a BCD
}

// Whether one of the two types satisfies first and the other second.
template <typename First, typename Second>
bool EitherOrder(TFieldDataType left, TFieldDataType right, First first, Second second) {
  // The two tests must hold on opposite sides. With String and Blob as the wanted types, (Blob,
  // String) matches but (Blob, Blob) does not, which is why "+" tests a pair of BLOBs on its own.
  return (first(left) && second(right)) || (first(right) && second(left));
}

// The returned test holds its own copy of the wanted type, so it stays valid after this call ends
// and can be handed to EitherOrder.
auto Is(TFieldDataType wanted) {
  return [wanted](TFieldDataType type) { return type == wanted; };
}

}  // namespace

void TExpressionVerifier::CheckType(const TExpToken& node, const TTypeSet& types,
                                    bool null_allowed, const TTypeSet& subtypes) {
  // This comes before the set tests, so an untyped node passes whatever its subtype is and
  // whatever the sets hold, even when they are empty.
  if (null_allowed && node.DataType == kDataTypeUnknown) return;
  // Type and subtype are tested independently, so a call cannot tie a subtype to one of several
  // types. Callers that need such a tie branch on the type first: a single call with strings and
  // memos together would also admit a string with the memo subtype.
  if (types.Contains(node.DataType) && subtypes.Contains(node.SubType)) return;
  ErrorExpectedType(node, types, subtypes);
}

void TExpressionVerifier::CheckStringOperand(const TExpToken& node, bool null_allowed) {
  // An untyped node takes the second branch, where it passes if null_allowed is set.
  if (node.DataType == kDataTypeString) {
    CheckType(node, kStringTypes, null_allowed, kStringSubTypes);
  } else {
    CheckType(node, {kDataTypeBlob}, null_allowed, {kSubTypeMemo});
  }
}

void TExpressionVerifier::CheckBlobOperand(const TExpToken& node, bool null_allowed) {
  CheckType(node, {kDataTypeBlob}, null_allowed, {0, kSubTypeMemo, kSubTypeGraphic});
}

void TExpressionVerifier::CheckMinMaxOperand(const TExpToken& node, bool null_allowed) {
  CheckType(node, TTypeSet{1, 2, 5, 6, 7, 8, 10, 11, 12, 18}, null_allowed,
            {0, 21, 29, 31, 50});
}

void TExpressionVerifier::CheckBooleanOperand(const TExpToken& node, bool null_allowed) {
  // This is looser than the rule for the operands of NOT, AND and OR, which must be in
  // kBooleanTypes and carry no subtype.
  CheckType(node, kBooleanLikeTypes, null_allowed, kIntegerSubTypes);
}

void TExpressionVerifier::CheckNumericOperand(const TExpToken& node, bool null_allowed) {
  CheckType(node, kNumericTypes, null_allowed, kNumericSubTypes);
}

void TExpressionVerifier::CheckAverageOperand(const TExpToken& node, bool null_allowed) {
  CheckType(node, TTypeSet{2, 5, 6, 7, 8, 10, 11, 12, 18}, null_allowed, kNumericSubTypes);
}

void TExpressionVerifier::CheckIntegerOperand(const TExpToken& node, bool null_allowed) {
  CheckType(node, kIntegerTypes, null_allowed, kIntegerSubTypes);
}

void TExpressionVerifier::CheckDateTimeOperand(const TExpToken& node, bool null_allowed) {
  CheckType(node, kDateTimeTypes, null_allowed, kNoSubType);
}

// Codes other than these three pass unchecked, and UnaryResultType gives them kDataTypeUnknown.
void TExpressionVerifier::CheckUnaryOperand(TExpCode code, const TExpToken& operand,
                                            bool null_allowed) {
  if (code == kCodeNot) {
    // VerifyLeaf applies the condition-level rewrite before FinishOperator gets here, so with
    // rewrite_booleans set a bare integer column below NOT arrives as a comparison with TRUE.
    CheckType(operand, kBooleanTypes, null_allowed, kNoSubType);
  } else if (code == kCodeMinusSign || code == kCodePlusSign) {
    CheckNumericOperand(operand, null_allowed);
  }
}

namespace {

// The right operand of "=" and "<>" (and of the orderings and "+" where they defer to it), by
// the type of a left operand that passed.
struct RightSets {
  // Left empty, the two sets refuse every typed operand; an untyped one still passes CheckType
  // under null_allowed.
  TTypeSet types;
  TTypeSet subtypes;
};

// Callers must return before this for an untyped left operand, which would land in the default
// case and have every typed right operand refused.
RightSets EqualityRightSets(const TExpToken& left, const TExpToken& right) {
  switch (left.DataType) {
    case kDataTypeDate:
    case kDataTypeTimestamp:
      // Strings need no place here: FinishOperator and VerifyListPredicate run
      // CoerceStringConstant in both directions first, so a string constant beside a date is
      // already a date constant when the sets are chosen.
      return {{kDataTypeDate, kDataTypeTimestamp}, kNoSubType};
    case kDataTypeBlob:
      // A test for NULL on a binary BLOB can still pass, because FinishOperator sets null_allowed
      // for that operand and CheckType lets an untyped node through before it looks at the empty
      // sets.
      if (!IsMemo(left)) return {};  // binary BLOBs compare with nothing
      [[fallthrough]];
    case kDataTypeString:
      // The right operand's own type picks the sets, so that a string is held to the string
      // subtypes and not to the wider text ones, which serve memos too.
      if (right.DataType == kDataTypeString) return {kStringTypes, kStringSubTypes};
      return {kTextTypes, kTextSubTypes};
    case kDataTypeBoolean:
      return {kBooleanLikeTypes, kIntegerSubTypes};
    case kDataTypeSmallInt:
    case kDataTypeInteger:
    case kDataTypeWord:
    case kDataTypeLargeInt:
      return {kIntegerLikeTypes, kNumericSubTypes};
    case kDataTypeFloat:
    case kDataTypeBcd:
      return {kNumericTypes, kNumericSubTypes};
    case kDataTypeBytes:
    case kDataTypeVarBytes:
      return {kBinaryTypes, kNoSubType};
    case kDataTypeTime:
      return {{kDataTypeTime}, kNoSubType};
    default:
      return {};
  }
}

}  // namespace

// Each case checks the left operand, then chooses from its type the sets for the right one, which
// the single CheckType at the end applies. An error about the left operand is therefore raised
// first. CheckType does not return on failure, so the code after it may rely on a left operand
// that passed.
void TExpressionVerifier::CheckBinaryOperands(TExpCode code, const TExpToken& left,
                                              bool null_allowed, const TExpToken& right) {
  const TFieldDataType type = left.DataType;
  RightSets sets;
  switch (code) {
    // IN, BETWEEN and their negations use this rule too: VerifyListPredicate passes kCodeEqual
    // once for each item, with the tested value on the left.
    case kCodeEqual:
    case kCodeNotEqual:
      CheckType(left, kStorableTypes, null_allowed, kStorableSubTypes);
      // An untyped left operand, such as NULL, offers no type from which to choose the right one's
      // sets.
      if (type == kDataTypeUnknown) return;
      sets = EqualityRightSets(left, right);
      break;
    case kCodeGreater:
    case kCodeLess:
    case kCodeGreaterEqual:
    case kCodeLessEqual:
      CheckType(left, TTypeSet{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18}, null_allowed,
                {0, 21, 22, 29, 31, 50});
      if (type == kDataTypeUnknown || kBinaryTypes.Contains(type)) return;
      // For a numeric left operand the orderings take kNumericTypes whatever its exact type, while
      // equality separates whole numbers from Float and BCD.
      sets = IsNumeric(type) ? RightSets{kNumericTypes, kNumericSubTypes}
                             : EqualityRightSets(left, right);
      break;
    case kCodeAnd:
    case kCodeOr:
      CheckType(left, kBooleanTypes, null_allowed, kNoSubType);
      if (type == kDataTypeUnknown) return;
      sets = {kBooleanTypes, kNoSubType};
      break;
    case kCodeAdd:
      CheckType(left, TTypeSet{1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 18}, null_allowed,
                {0, 21, 22, 29, 31, 50});
      if (type == kDataTypeUnknown) return;
      // The kind of the left operand decides: dates and times take only whole-number offsets, and
      // text joins with whatever it may be compared with. A whole number has a list of its own, as
      // BinaryResultType also has date and time results for a whole number on the left of "+".
      if (kDateTimeTypes.Contains(type)) {
        sets = {kIntegerTypes, kIntegerSubTypes};
      } else if (type == kDataTypeString || type == kDataTypeBlob) {
        sets = EqualityRightSets(left, right);
      } else if (IsWholeNumber(type)) {
        sets = {TTypeSet{2, 5, 6, 7, 8, 10, 11, 12, 18}, kNumericSubTypes};
      } else {
        sets = {kNumericTypes, kNumericSubTypes};
      }
      break;
    case kCodeSubtract:
      CheckType(left, TTypeSet{2, 5, 6, 7, 8, 10, 11, 12, 18}, null_allowed, kNumericSubTypes);
      if (type == kDataTypeUnknown) return;
      // Each date or time type has its own list, because the right side may be an offset or a
      // value to take the difference from. BinaryResultType tells these apart: Date - Integer is a
      // Date, but Date - Date is an Integer.
      if (type == kDataTypeDate) {
        sets = {TTypeSet{2, 5, 6, 12, 18}, kIntegerSubTypes};
      } else if (type == kDataTypeTime) {
        sets = {TTypeSet{5, 6, 10, 12, 18}, kIntegerSubTypes};
      } else if (type == kDataTypeTimestamp) {
        sets = {TTypeSet{2, 5, 6, 10, 11, 12, 18}, kIntegerSubTypes};
      } else {
        sets = {kNumericTypes, kNumericSubTypes};
      }
      break;
    case kCodeMultiply:
    case kCodeDivide:
      CheckNumericOperand(left, null_allowed);
      if (type == kDataTypeUnknown) return;
      sets = {kNumericTypes, kNumericSubTypes};
      break;
    case kCodeMod:
      CheckIntegerOperand(left, null_allowed);
      if (type == kDataTypeUnknown) return;
      sets = {kIntegerTypes, kIntegerSubTypes};
      break;
    // Other codes go unchecked here, and BinaryResultType gives them kDataTypeUnknown.
    default:
      return;
  }
  CheckType(right, sets.types, null_allowed, sets.subtypes);
}

// The target is checked first, then the source against a rule chosen by the target's type. The
// relation has a direction: swapping the two nodes can change the outcome, as with BLOBs below.
void TExpressionVerifier::CheckAssignable(const TExpToken& target, const TExpToken& source,
                                          bool null_allowed) {
  CheckType(target, kStorableTypes, null_allowed, kStorableSubTypes);
  switch (target.DataType) {
    case kDataTypeString:
      if (source.DataType == kDataTypeString) {
        CheckType(source, kStringTypes, null_allowed, kStringSubTypes);
      } else {
        CheckType(source, kTextTypes, null_allowed, kTextSubTypes);
      }
      break;
    case kDataTypeDate:
    case kDataTypeTimestamp:
      CheckType(source, {kDataTypeDate, kDataTypeTimestamp}, null_allowed, kNoSubType);
      break;
    case kDataTypeBlob:
      // A binary BLOB target takes the subtypes that CheckBlobOperand admits, memos included,
      // while a memo target takes only strings and memos. A memo can thus go into a binary BLOB,
      // but not the other way round.
      if (!IsMemo(target)) {
        CheckBlobOperand(source, null_allowed);
      } else if (source.DataType == kDataTypeString) {
        CheckType(source, kStringTypes, null_allowed, kStringSubTypes);
      } else {
        CheckType(source, {kDataTypeBlob}, null_allowed, {kSubTypeMemo});
      }
      break;
    case kDataTypeBoolean:
      CheckType(source, kBooleanLikeTypes, null_allowed, kIntegerSubTypes);
      break;
    case kDataTypeSmallInt:
    case kDataTypeInteger:
    case kDataTypeWord:
    case kDataTypeLargeInt:
      CheckType(source, kIntegerLikeTypes, null_allowed, kNumericSubTypes);
      break;
    case kDataTypeFloat:
    case kDataTypeBcd:
      CheckNumericOperand(source, null_allowed);
      break;
    case kDataTypeBytes:
    case kDataTypeVarBytes:
      CheckType(source, kBinaryTypes, null_allowed, kNoSubType);
      break;
    case kDataTypeTime:
      CheckType(source, {kDataTypeTime}, null_allowed, kNoSubType);
      break;
    default:
      break;  // an untyped target checks nothing further
  }
}

// The cast node carries the target type. A wide string target must be handled before the check for
// storable types, since it is not one of them.
void TExpressionVerifier::CheckCast(const TExpToken& source, const TExpToken& cast_node,
                                    bool null_allowed) {
  // Wide strings are no stored type of their own, but a string or a wide string casts to one.
  if (cast_node.DataType == kDataTypeString && cast_node.SubType == kSubTypeWideChar) {
    CheckType(source, TTypeSet{kDataTypeString}, null_allowed,
              {kSubTypeNone, kSubTypeFixedChar, kSubTypeWideChar});
    return;
  }
  CheckType(cast_node, kStorableTypes, null_allowed, kStorableSubTypes);
  switch (cast_node.DataType) {
    case kDataTypeDate:
      CheckType(source, TTypeSet{1, 2, 9, 11, 15}, null_allowed, {0, 31});
      break;
    case kDataTypeTime:
      CheckType(source, TTypeSet{1, 9, 10, 11, 15}, null_allowed, {0, 31});
      break;
    case kDataTypeTimestamp:
      // This list is the union of the two above, so whatever casts to a date or to a time also
      // casts to a timestamp.
      CheckType(source, TTypeSet{1, 2, 9, 10, 11, 15}, null_allowed, {0, 31});
      break;
    default:
      if (kBooleanTypes.Contains(cast_node.DataType) || IsNumeric(cast_node.DataType)) {
        CheckType(source, TTypeSet{1, 4, 5, 6, 7, 8, 9, 12, 15, 18}, null_allowed,
                  {0, 21, 29, 31});
      }
      break;  // other targets take any source
  }
}

void TExpressionVerifier::CheckColumn(const TExpToken& node) {
  if (node.Kind != kKindColumn) ErrorExpectedKind(node, {kKindColumn});
}

void TExpressionVerifier::CheckConstant(const TExpToken& node) {
  if (node.Kind != kKindConstant) ErrorExpectedKind(node, {kKindConstant});
}

void TExpressionVerifier::CheckColumnOrConstant(const TExpToken& node) {
  if (node.Kind != kKindColumn && node.Kind != kKindConstant) {
    ErrorExpectedKind(node, {kKindColumn, kKindConstant});
  }
}

// Works from the types alone and raises nothing, so it relies on CheckBinaryOperands having
// refused bad pairs before. Cases that break out of the switch go on to the shared rule for two
// numbers.
TFieldDataType TExpressionVerifier::BinaryResultType(TExpCode code, TFieldDataType left,
                                                     TFieldDataType right) {
  const auto short_or_large = [](TFieldDataType type) { return IsWholeNumber(type); };
  switch (code) {
    case kCodeEqual:
    case kCodeNotEqual:
    case kCodeGreater:
    case kCodeLess:
    case kCodeGreaterEqual:
    case kCodeLessEqual:
    case kCodeAnd:
    case kCodeOr:
      return kDataTypeBoolean;
    case kCodeAdd:
      if (left == kDataTypeString && right == kDataTypeString) return kDataTypeString;
      // One BLOB side is enough to make the join a BLOB; BinaryResultSubType then marks it as a
      // memo.
      if (EitherOrder(left, right, Is(kDataTypeString), Is(kDataTypeBlob)) ||
          (left == kDataTypeBlob && right == kDataTypeBlob)) {
        return kDataTypeBlob;
      }
      if (EitherOrder(left, right, Is(kDataTypeDate), short_or_large)) return kDataTypeDate;
      if (EitherOrder(left, right, Is(kDataTypeTime), short_or_large)) return kDataTypeTime;
      if (EitherOrder(left, right, Is(kDataTypeTimestamp), short_or_large)) {
        return kDataTypeTimestamp;
      }
      break;
    case kCodeSubtract:
      if (left == kDataTypeDate && right == kDataTypeDate) return kDataTypeInteger;
      if (EitherOrder(left, right, Is(kDataTypeDate), short_or_large)) return kDataTypeDate;
      if (left == kDataTypeTime && right == kDataTypeTime) return kDataTypeInteger;
      if (EitherOrder(left, right, Is(kDataTypeTime), short_or_large)) return kDataTypeTime;
      if (EitherOrder(left, right, Is(kDataTypeTimestamp), short_or_large)) {
        return kDataTypeTimestamp;
      }
      // A difference that involves a timestamp is a Float, unlike Date - Date and Time - Time,
      // which are Integers.
      if (EitherOrder(left, right, Is(kDataTypeTimestamp), [](TFieldDataType type) {
            return kDateTimeTypes.Contains(type);
          })) {
        return kDataTypeFloat;
      }
      break;
    case kCodeMultiply:
      break;
    case kCodeDivide:
      // Division needs this test of its own because the last return below would call any other
      // pair a Float. Two whole numbers also reach that return, so Integer / Integer is a Float;
      // BCD stays BCD only with another BCD or a whole number.
      if (!IsNumeric(left) || !IsNumeric(right)) return kDataTypeUnknown;
      if (left == kDataTypeBcd && right == kDataTypeBcd) return kDataTypeBcd;
      if (EitherOrder(left, right, Is(kDataTypeBcd), short_or_large)) return kDataTypeBcd;
      return kDataTypeFloat;
    case kCodeMod:
      // The result is as wide as the wider operand: two short integers give Integer, and a
      // LargeInt on either side gives LargeInt.
      if (IsShortInteger(left) && IsShortInteger(right)) return kDataTypeInteger;
      if (short_or_large(left) && short_or_large(right)) return kDataTypeLargeInt;
      return kDataTypeUnknown;
    default:
      return kDataTypeUnknown;
  }
  // "+", "-" and "*" of two numbers.
  if (IsNumeric(left) && IsNumeric(right)) return NumericResultType(left, right);
  // FinishOperator leaves size and scale as they were for a node that gets no result type.
  return kDataTypeUnknown;
}

// Mind the argument order: the right subtype comes before the right type, and the left subtype is
// last. A swapped pair may go unnoticed by the compiler if the two are plain integer types.
TFieldSubType TExpressionVerifier::BinaryResultSubType(TExpCode code, TFieldDataType left_type,
                                                       TFieldSubType right_sub_type,
                                                       TFieldDataType right_type,
                                                       TFieldSubType left_sub_type) {
  if (code == kCodeAdd && left_type == kDataTypeString) {
    // Joining two strings drops their subtypes, so the result is a plain string even when both
    // sides are of fixed length.
    return right_type == kDataTypeBlob ? kSubTypeMemo : kSubTypeNone;
  }
  if (code == kCodeAdd && left_type == kDataTypeBlob) return kSubTypeMemo;
  const bool right_numeric = IsNumeric(right_type);
  if (code == kCodeAdd || code == kCodeMultiply) {
    // Money carries over to sums and products: a money amount times an Integer is money again.
    const bool left_money = left_sub_type == kSubTypeMoney;
    const bool right_money = right_sub_type == kSubTypeMoney;
    if ((left_money && (right_sub_type == kSubTypeNone || right_numeric)) ||
        (right_money && (left_sub_type == kSubTypeNone || right_numeric))) {
      return kSubTypeMoney;
    }
  }
  if (code == kCodeSubtract || code == kCodeDivide) {
    if ((left_sub_type == kSubTypeMoney || right_sub_type == kSubTypeMoney) && right_numeric) {
      return kSubTypeMoney;
    }
  }
  return kSubTypeNone;
}

// A sign keeps the operand's type without widening it, unlike binary arithmetic, where two short
// integers become an Integer. FinishOperator copies the operand's size and scale to match.
TFieldDataType TExpressionVerifier::UnaryResultType(TExpCode code, TFieldDataType operand_type) {
  if (code == kCodeNot) return kDataTypeBoolean;
  if (code == kCodeMinusSign || code == kCodePlusSign) return operand_type;
  return kDataTypeUnknown;
}

TFieldSubType TExpressionVerifier::UnaryResultSubType(TExpCode code, TFieldDataType,
                                                      TFieldSubType operand_sub_type) {
  // The subtype survives a sign, so a negated money value is still money; NOT yields a boolean
  // without one.
  if (code == kCodeMinusSign || code == kCodePlusSign) return operand_sub_type;
  return kSubTypeNone;
}

}  // namespace dbe
