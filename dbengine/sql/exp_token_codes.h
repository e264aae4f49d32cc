// Node kinds and operator / function codes of expression trees. Both are single bytes in a node
// and in a written node record; the numbers are part of the remote protocol.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbe {

using TExpKind = std::uint8_t;
using TExpCode = std::uint8_t;

inline constexpr TExpKind kKindNone = 0;
inline constexpr TExpKind kKindUnary = 1;     // NOT, sign
inline constexpr TExpKind kKindBinary = 2;    // arithmetic, concatenation, comparison, AND, OR, IS
inline constexpr TExpKind kKindCompare = 3;   // comparison prepared for partial / caseless compare
inline constexpr TExpKind kKindList = 4;      // LIKE, BETWEEN, IN: operands in Arguments
inline constexpr TExpKind kKindColumn = 5;    // column reference, star, nested SELECT column
inline constexpr TExpKind kKindConstant = 6;  // constant, NULL, parameter marker
inline constexpr TExpKind kKindOldConstant = 7;  // only read back from an old peer's record
inline constexpr TExpKind kKindFunction = 8;  // function, aggregate, CASE and its two lists

// Codes 1, 2, 12, 13, 14, 103 and 104 are not assigned.
inline constexpr TExpCode kCodeNone = 0;
inline constexpr TExpCode kCodeEqual = 3;  // also IS NULL
inline constexpr TExpCode kCodeNotEqual = 4;  // also IS NOT NULL
inline constexpr TExpCode kCodeGreater = 5;
inline constexpr TExpCode kCodeLess = 6;
inline constexpr TExpCode kCodeGreaterEqual = 7;
inline constexpr TExpCode kCodeLessEqual = 8;
inline constexpr TExpCode kCodeNot = 9;
inline constexpr TExpCode kCodeAnd = 10;
inline constexpr TExpCode kCodeOr = 11;
inline constexpr TExpCode kCodeMinusSign = 15;
inline constexpr TExpCode kCodePlusSign = 16;
inline constexpr TExpCode kCodeAdd = 17;  // also string concatenation
inline constexpr TExpCode kCodeSubtract = 18;
inline constexpr TExpCode kCodeMultiply = 19;
inline constexpr TExpCode kCodeDivide = 20;
inline constexpr TExpCode kCodeSum = 21;
inline constexpr TExpCode kCodeRunSum = 22;
inline constexpr TExpCode kCodeCount = 23;
inline constexpr TExpCode kCodeMin = 24;
inline constexpr TExpCode kCodeMax = 25;
inline constexpr TExpCode kCodeAvg = 26;
inline constexpr TExpCode kCodeStdDev = 27;
inline constexpr TExpCode kCodeLike = 28;
inline constexpr TExpCode kCodeInList = 29;
inline constexpr TExpCode kCodeInSelect = 30;
inline constexpr TExpCode kCodeUpper = 31;
inline constexpr TExpCode kCodeLower = 32;
inline constexpr TExpCode kCodeBetween = 33;
inline constexpr TExpCode kCodeNotBetween = 34;
inline constexpr TExpCode kCodeNotLike = 35;
inline constexpr TExpCode kCodeNotInList = 36;
inline constexpr TExpCode kCodeNotInSelect = 37;
inline constexpr TExpCode kCodeSubstring = 38;
inline constexpr TExpCode kCodeReplace = 39;
inline constexpr TExpCode kCodePosition = 40;
inline constexpr TExpCode kCodeOccurs = 41;
inline constexpr TExpCode kCodeTrimLeading = 42;
inline constexpr TExpCode kCodeTrimTrailing = 43;
inline constexpr TExpCode kCodeTrimBoth = 44;
inline constexpr TExpCode kCodeLength = 45;
inline constexpr TExpCode kCodeLeft = 46;
inline constexpr TExpCode kCodeRight = 47;
inline constexpr TExpCode kCodeRepeat = 48;
inline constexpr TExpCode kCodeConcat = 49;
inline constexpr TExpCode kCodeCast = 50;
// EXTRACT parts, in this order.
inline constexpr TExpCode kCodeExtractYear = 51;
inline constexpr TExpCode kCodeExtractMonth = 52;
inline constexpr TExpCode kCodeExtractWeek = 53;
inline constexpr TExpCode kCodeExtractDay = 54;
inline constexpr TExpCode kCodeExtractDayOfWeek = 55;
inline constexpr TExpCode kCodeExtractDayOfYear = 56;
inline constexpr TExpCode kCodeExtractHour = 57;
inline constexpr TExpCode kCodeExtractMinute = 58;
inline constexpr TExpCode kCodeExtractSecond = 59;
inline constexpr TExpCode kCodeExtractMSecond = 60;
inline constexpr TExpCode kCodeYearsFromMSecs = 61;
inline constexpr TExpCode kCodeDaysFromMSecs = 62;
inline constexpr TExpCode kCodeHoursFromMSecs = 63;
inline constexpr TExpCode kCodeMinsFromMSecs = 64;
inline constexpr TExpCode kCodeSecsFromMSecs = 65;
inline constexpr TExpCode kCodeMSecsFromMSecs = 66;
inline constexpr TExpCode kCodeIf = 67;
inline constexpr TExpCode kCodeCoalesce = 68;
inline constexpr TExpCode kCodeIfNull = 69;
inline constexpr TExpCode kCodeAbs = 70;
inline constexpr TExpCode kCodeRound = 71;
inline constexpr TExpCode kCodeMod = 72;  // operator (binary) and function
inline constexpr TExpCode kCodeAcos = 73;
inline constexpr TExpCode kCodeAsin = 74;
inline constexpr TExpCode kCodeAtan = 75;
inline constexpr TExpCode kCodeAtan2 = 76;
inline constexpr TExpCode kCodeCeiling = 77;
inline constexpr TExpCode kCodeCos = 78;
inline constexpr TExpCode kCodeCot = 79;
inline constexpr TExpCode kCodeDegrees = 80;
inline constexpr TExpCode kCodeExp = 81;
inline constexpr TExpCode kCodeFloor = 82;
inline constexpr TExpCode kCodeLog = 83;
inline constexpr TExpCode kCodeLog10 = 84;
inline constexpr TExpCode kCodePi = 85;
inline constexpr TExpCode kCodePower = 86;
inline constexpr TExpCode kCodeRadians = 87;
inline constexpr TExpCode kCodeRand = 88;
inline constexpr TExpCode kCodeSign = 89;
inline constexpr TExpCode kCodeSin = 90;
inline constexpr TExpCode kCodeSqrt = 91;
inline constexpr TExpCode kCodeTan = 92;
inline constexpr TExpCode kCodeTruncate = 93;
inline constexpr TExpCode kCodeTextSearch = 94;
inline constexpr TExpCode kCodeTextOccurs = 95;
inline constexpr TExpCode kCodeLastAutoInc = 96;
inline constexpr TExpCode kCodeIdentCurrent = 97;
inline constexpr TExpCode kCodeCustomFunction = 98;
inline constexpr TExpCode kCodeCurrentDate = 99;
inline constexpr TExpCode kCodeCurrentTime = 100;
inline constexpr TExpCode kCodeCurrentTimestamp = 101;
inline constexpr TExpCode kCodeCurrentGuid = 102;
inline constexpr TExpCode kCodeNullIf = 105;
inline constexpr TExpCode kCodeCase = 106;
inline constexpr TExpCode kCodeWhenList = 107;
inline constexpr TExpCode kCodeThenList = 108;
inline constexpr TExpCode kCodeList = 109;  // the LIST aggregate

// The name of a kind in the verifier's messages; empty for kinds without one.
constexpr std::string_view KindMessageName(TExpKind kind) {
  switch (kind) {
    case kKindUnary: return "unary operator";
    case kKindBinary: return "binary operator";
    case kKindCompare: return "compare operator";
    case kKindList: return "extended binary operator";
    case kKindColumn: return "column name";
    case kKindConstant: return "constant value";
    case kKindFunction: return "function name";
    default: return {};
  }
}

// =, <>, >, >=, <, <=.
constexpr bool IsComparisonCode(TExpCode code) {
  return code >= kCodeEqual && code <= kCodeLessEqual;
}

}  // namespace dbe
