// The verifier's rules for function calls: aggregates, string, date-time and numeric functions,
// conditionals, CASE and custom functions.
#include <algorithm>
#include <memory>

#include "dbengine/sql/engine_functions.h"
#include "dbengine/sql/expression_verifier.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/verifier_type_sets.h"
#include "dbengine/sql/verifier_values.h"

namespace dbe {

using namespace verifier_sets;

namespace {

// A repeat count that would make the value larger than this gives the size of a text known
// only at evaluation: a constant count must not make the verifier reserve gigabytes.
constexpr std::int64_t kMaxRepeatSize = 1 << 20;
// The size of a text whose length only evaluation knows: the longest a result column holds
// (512 characters) and the terminator, so that the column never cuts what the value holds.
constexpr std::int32_t kUnknownTextSize = 513;

// REPEAT's size: the text's times a constant count, else that of an unknown length (at least
// the text's own). A "?" marker is no constant here: a statement run again with a new value of
// the same type is not verified again.
std::int32_t RepeatedSize(const TExpToken& text, const TExpToken& count) {
  const std::int32_t unknown = std::max(text.DataSize, kUnknownTextSize);
  if (count.Kind != kKindConstant || count.Text == "?") return unknown;
  // A negative count repeats nothing, as evaluation reads it.
  const std::int64_t times = std::max<std::int64_t>(WholeNumberValue(count), 0);
  const std::int64_t length = std::max<std::int64_t>(std::int64_t{text.DataSize} - 1, 0);
  // Compared by division first: the product of a huge count would overflow.
  if (length != 0 && times > (kMaxRepeatSize - 1) / length) return unknown;
  return static_cast<std::int32_t>(length * times + 1);
}

void SetResult(TExpToken& node, TFieldDataType type, TFieldSubType sub_type,
               std::int32_t size) {
  node.DataType = type;
  node.SubType = sub_type;
  node.SetDataSize(size);
  node.Scale = 0;
}

void SetResultOf(TExpToken& node, const TExpToken& source) {
  node.DataType = source.DataType;
  node.SubType = source.SubType;
  node.SetDataSize(source.DataSize);
  node.Scale = source.Scale;
}

// A BLOB gives a memo; the scale is always 0.
void SetStringResultOf(TExpToken& node, const TExpToken& source) {
  SetResultOf(node, source);
  if (source.DataType == kDataTypeBlob) {
    node.DataType = kDataTypeBlob;
    node.SubType = kSubTypeMemo;
  }
  node.Scale = 0;
}

// SUM, RUNSUM and AVG: integers widen so that the total cannot overflow.
void SetSumResult(TExpToken& node, const TExpToken& argument) {
  switch (argument.DataType) {
    case kDataTypeSmallInt:
    case kDataTypeWord:
      SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
      break;
    case kDataTypeInteger:
      SetResult(node, kDataTypeLargeInt, kSubTypeNone, 8);
      break;
    case kDataTypeUnknown:
      SetResult(node, kDataTypeFloat, kSubTypeNone, 8);
      break;
    default:
      SetResultOf(node, argument);
      break;
  }
}

bool IsFloatFunction(TExpCode code) {
  switch (code) {
    case kCodeAcos: case kCodeAsin: case kCodeAtan: case kCodeCos: case kCodeCot:
    case kCodeDegrees: case kCodeExp: case kCodeLog: case kCodeLog10: case kCodeRadians:
    case kCodeSin: case kCodeSqrt: case kCodeTan:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TExpressionVerifier::VerifyFunction(TExpToken& node, Flags flags) {
  const bool null_allowed = flags.null_allowed;
  switch (node.Code) {
    case kCodeSum: case kCodeRunSum: case kCodeCount: case kCodeMin: case kCodeMax:
    case kCodeAvg: case kCodeStdDev: case kCodeList:
      VerifyAggregate(node, flags);
      return;
    case kCodeUpper: case kCodeLower: case kCodeSubstring: case kCodeReplace:
    case kCodePosition: case kCodeOccurs: case kCodeTrimLeading: case kCodeTrimTrailing:
    case kCodeTrimBoth: case kCodeLength: case kCodeLeft: case kCodeRight: case kCodeRepeat:
    case kCodeConcat:
      VerifyStringFunction(node, flags);
      return;
    case kCodeCast: {
      TExpToken& value = VerifyArgument(node, 0, flags);
      const bool null_constant = value.Kind == kKindConstant && value.IsNull != 0;
      if (!null_constant) CheckCast(value, node, null_allowed);
      SetTypeSize(node);
      RewriteBooleanOperand(node, flags.rewrite_booleans);
      return;
    }
    case kCodeIf:
      VerifyArgument(node, 0, flags);
      VerifyArgument(node, 1, flags);
      VerifyArgument(node, 2, flags);
      CheckBooleanOperand(Argument(node, 0), null_allowed);
      VerifyResultList("IF", 1, null_allowed, flags.rewrite_booleans, node);
      return;
    case kCodeCoalesce:
      for (std::int32_t i = 0; i < node.ArgumentCount(); ++i) VerifyArgument(node, i, flags);
      VerifyResultList("COALESCE", 0, null_allowed, flags.rewrite_booleans, node);
      return;
    case kCodeIfNull:
      VerifyArgument(node, 0, flags);
      VerifyArgument(node, 1, flags);
      VerifyArgument(node, 2, flags);
      VerifyResultList("IFNULL", 1, null_allowed, flags.rewrite_booleans, node);
      return;
    case kCodeNullIf: {
      VerifyArgument(node, 0, flags);
      VerifyArgument(node, 1, flags);
      // A work node from an earlier verification is not one of the alternatives.
      while (node.ArgumentCount() > 2) node.Arguments.pop_back();
      VerifyResultList("NULLIF", 0, null_allowed, false, node);
      // The work node belongs to NULLIF itself: it is attached before a condition-level NULLIF
      // is rewritten into a comparison, which then takes it over with the other arguments.
      auto work = std::make_unique<TExpToken>();
      work->DataType = kDataTypeBoolean;
      work->SetDataSize(2);
      work->Parent = &node;
      node.SetArgument(2, std::move(work));
      RewriteBooleanOperand(node, flags.rewrite_booleans);
      return;
    }
    case kCodeCase: case kCodeWhenList: case kCodeThenList:
      VerifyCase(node, flags);
      return;
    case kCodeTextSearch:
    case kCodeTextOccurs: {
      TExpToken& search = VerifyArgument(node, 0, flags);
      TExpToken& column = VerifyArgument(node, 1, flags);
      CheckStringOperand(search, null_allowed);
      CheckStringOperand(column, null_allowed);
      CheckColumn(column);
      if (node.Code == kCodeTextOccurs) {
        SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
      } else {
        SetResult(node, kDataTypeBoolean, kSubTypeNone, 2);
        RewriteBooleanOperand(node, flags.rewrite_booleans);
      }
      return;
    }
    case kCodeLastAutoInc:
    case kCodeIdentCurrent: {
      // Binding the named table to a source table is the SQL statement's work.
      TExpToken& table = VerifyArgument(node, 0, flags);
      CheckStringOperand(table, null_allowed);
      CheckConstant(table);
      if (node.SourceTable == nullptr && UserData != nullptr && AutoIncTableCallback != nullptr) {
        node.SourceTable = AutoIncTableCallback(UserData, std::string(NodeText(table)));
      }
      SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
      return;
    }
    case kCodeCustomFunction:
      VerifyCustomFunction(node, flags);
      return;
    default:
      if (node.Code >= kCodeExtractYear && node.Code <= kCodeExtractMSecond) {
        VerifyExtract(node, flags);
      } else {
        VerifyNumericFunction(node, flags);
      }
      return;
  }
}

void TExpressionVerifier::VerifyAggregate(TExpToken& node, Flags flags) {
  const bool null_allowed = flags.null_allowed;
  TExpToken& value = VerifyArgument(node, 0, flags);
  switch (node.Code) {
    case kCodeSum:
    case kCodeRunSum:
      CheckNumericOperand(value, null_allowed);
      SetSumResult(node, value);
      break;
    case kCodeAvg:
      CheckAverageOperand(value, null_allowed);
      SetSumResult(node, value);
      break;
    case kCodeCount:
      SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
      break;
    case kCodeMin:
    case kCodeMax:
      CheckMinMaxOperand(value, null_allowed);
      if (value.DataType == kDataTypeUnknown) {
        SetResult(node, kDataTypeFloat, kSubTypeNone, 8);
      } else {
        SetResultOf(node, value);
        if (node.SubType == kSubTypeAutoInc) node.SubType = kSubTypeNone;
      }
      break;
    case kCodeStdDev:
      CheckNumericOperand(value, null_allowed);
      SetResult(node, kDataTypeFloat, kSubTypeNone, 8);
      break;
    default:  // LIST
      CheckStringOperand(value, null_allowed);
      if (node.GetArgument(1) != nullptr) {
        CheckStringOperand(VerifyArgument(node, 1, flags), null_allowed);
      }
      node.DataType = kDataTypeBlob;
      node.SubType = kSubTypeMemo;
      break;
  }
}

void TExpressionVerifier::VerifyStringFunction(TExpToken& node, Flags flags) {
  const bool null_allowed = flags.null_allowed;
  TExpToken& a0 = VerifyArgument(node, 0, flags);
  switch (node.Code) {
    case kCodeUpper:
    case kCodeLower:
      CheckStringOperand(a0, null_allowed);
      SetStringResultOf(node, a0);
      break;
    case kCodeSubstring: {
      TExpToken& start = VerifyArgument(node, 1, flags);
      TExpToken* length = node.GetArgument(2);
      if (length != nullptr) VerifyTree(*length, &node, flags);
      CheckStringOperand(a0, null_allowed);
      CheckIntegerOperand(start, null_allowed);
      if (length != nullptr) CheckIntegerOperand(*length, null_allowed);
      SetStringResultOf(node, a0);
      break;
    }
    case kCodeReplace: {
      TExpToken& a1 = VerifyArgument(node, 1, flags);
      TExpToken& a2 = VerifyArgument(node, 2, flags);
      CheckStringOperand(a0, null_allowed);
      CheckStringOperand(a1, null_allowed);
      CheckStringOperand(a2, null_allowed);
      SetStringResultOf(node, a2);
      break;
    }
    case kCodePosition:
    case kCodeOccurs:
    case kCodeTrimLeading:
    case kCodeTrimTrailing:
    case kCodeTrimBoth: {
      TExpToken& a1 = VerifyArgument(node, 1, flags);
      CheckStringOperand(a0, null_allowed);
      CheckStringOperand(a1, null_allowed);
      if (node.Code == kCodePosition || node.Code == kCodeOccurs) {
        SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
      } else {
        SetStringResultOf(node, a1);
      }
      break;
    }
    case kCodeLength:
      CheckStringOperand(a0, null_allowed);
      SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
      break;
    case kCodeLeft:
    case kCodeRight:
    case kCodeRepeat: {
      TExpToken& count = VerifyArgument(node, 1, flags);
      CheckStringOperand(a0, null_allowed);
      CheckIntegerOperand(count, null_allowed);
      SetStringResultOf(node, a0);
      if (node.Code == kCodeRepeat) node.SetDataSize(RepeatedSize(a0, count));
      break;
    }
    default: {  // CONCAT
      TExpToken& a1 = VerifyArgument(node, 1, flags);
      CheckStringOperand(a0, null_allowed);
      CheckStringOperand(a1, null_allowed);
      node.DataType = BinaryResultType(kCodeAdd, a0.DataType, a1.DataType);
      node.SubType =
          BinaryResultSubType(kCodeAdd, a0.DataType, a1.SubType, a1.DataType, a0.SubType);
      // The size as a result type only: the buffer follows the value at evaluation.
      node.DataSize = ConcatenatedSize(a0, a1);
      node.Scale = 0;
      break;
    }
  }
}

void TExpressionVerifier::VerifyExtract(TExpToken& node, Flags flags) {
  TExpToken& value = VerifyArgument(node, 0, flags);
  if (value.DataType == kDataTypeString) {
    // The first type that reads the text wins; a string column holds no text while it is
    // verified, so only constants convert.
    if (!ConvertDateTimeText(value, kDataTypeDate) && !ConvertDateTimeText(value, kDataTypeTime) &&
        !ConvertDateTimeText(value, kDataTypeTimestamp)) {
      ErrorExpectedType(value, kDateTimeTypes, kNoSubType);
    }
  }
  CheckDateTimeOperand(value, flags.null_allowed);
  SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
}

void TExpressionVerifier::VerifyNumericFunction(TExpToken& node, Flags flags) {
  const bool null_allowed = flags.null_allowed;
  const TExpCode code = node.Code;
  if (code >= kCodeYearsFromMSecs && code <= kCodeMSecsFromMSecs) {
    CheckNumericOperand(VerifyArgument(node, 0, flags), null_allowed);
    SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
  } else if (code == kCodeAbs) {
    TExpToken& value = VerifyArgument(node, 0, flags);
    CheckNumericOperand(value, null_allowed);
    SetResultOf(node, value);
  } else if (code == kCodeRound || code == kCodeTruncate) {
    TExpToken& value = VerifyArgument(node, 0, flags);
    TExpToken* decimals = node.GetArgument(1);
    if (decimals != nullptr) VerifyTree(*decimals, &node, flags);
    CheckNumericOperand(value, null_allowed);
    if (decimals != nullptr) CheckIntegerOperand(*decimals, null_allowed);
    SetResultOf(node, value);
  } else if (code == kCodeMod) {
    TExpToken& a0 = VerifyArgument(node, 0, flags);
    TExpToken& a1 = VerifyArgument(node, 1, flags);
    CheckIntegerOperand(a0, null_allowed);
    CheckIntegerOperand(a1, null_allowed);
    node.DataType = BinaryResultType(kCodeMod, a0.DataType, a1.DataType);
    node.SubType = kSubTypeNone;
    if (node.DataType == kDataTypeInteger) node.SetDataSize(4);
    if (node.DataType == kDataTypeLargeInt) node.SetDataSize(8);
    if (node.DataType == kDataTypeSmallInt || node.DataType == kDataTypeWord) node.SetDataSize(2);
  } else if (IsFloatFunction(code)) {
    CheckNumericOperand(VerifyArgument(node, 0, flags), null_allowed);
    SetResult(node, kDataTypeFloat, kSubTypeNone, 8);
  } else if (code == kCodeAtan2 || code == kCodePower) {
    TExpToken& a0 = VerifyArgument(node, 0, flags);
    TExpToken& a1 = VerifyArgument(node, 1, flags);
    CheckNumericOperand(a0, null_allowed);
    CheckNumericOperand(a1, null_allowed);
    SetResult(node, kDataTypeFloat, kSubTypeNone, 8);
  } else if (code == kCodeCeiling || code == kCodeFloor) {
    CheckNumericOperand(VerifyArgument(node, 0, flags), null_allowed);
    SetResult(node, kDataTypeLargeInt, kSubTypeNone, 8);
  } else if (code == kCodePi) {
    SetResult(node, kDataTypeFloat, kSubTypeNone, 8);
  } else if (code == kCodeRand) {
    if (node.GetArgument(0) != nullptr) {
      CheckIntegerOperand(VerifyArgument(node, 0, flags), null_allowed);
    }
    SetResult(node, kDataTypeFloat, kSubTypeNone, 8);
  } else if (code == kCodeSign) {
    CheckNumericOperand(VerifyArgument(node, 0, flags), null_allowed);
    SetResult(node, kDataTypeInteger, kSubTypeNone, 4);
  }
  // CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP and CURRENT_GUID keep the parser's type.
}

void TExpressionVerifier::VerifyCase(TExpToken& node, Flags flags) {
  switch (node.Code) {
    case kCodeCase:
      VerifyArgument(node, 0, flags);
      SetResultOf(node, VerifyArgument(node, 1, flags));
      break;
    case kCodeWhenList:
      for (std::int32_t i = 0; i < node.ArgumentCount(); ++i) VerifyArgument(node, i, flags);
      for (std::int32_t i = 0; i < node.ArgumentCount(); ++i) {
        CheckBooleanOperand(Argument(node, i), flags.null_allowed);
      }
      break;
    default:  // the THEN list
      for (std::int32_t i = 0; i < node.ArgumentCount(); ++i) VerifyArgument(node, i, flags);
      VerifyResultList("CASE..THEN", 0, flags.null_allowed, flags.rewrite_booleans, node);
      break;
  }
}

void TExpressionVerifier::VerifyCustomFunction(TExpToken& node, Flags flags) {
  // A function the engine no longer knows keeps what the parser gave it.
  const TCustomFunctionInfo* info = FindEngineFunction(node.Text);
  if (info == nullptr) return;
  for (std::size_t j = 0; j < info->Arguments.size(); ++j) {
    TExpToken& argument = VerifyArgument(node, static_cast<std::int32_t>(j), flags);
    TExpToken declared;
    declared.Text = argument.Text;
    declared.DataType = info->Arguments[j].DataType;
    declared.SubType = info->Arguments[j].SubType;
    declared.Line = argument.Line;
    declared.Column = argument.Column;
    CheckAssignable(declared, argument, flags.null_allowed);
  }
  RewriteBooleanOperand(node, flags.rewrite_booleans);
}

}  // namespace dbe
