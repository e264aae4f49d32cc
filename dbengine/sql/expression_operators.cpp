/*
 * Computes one operator from operand nodes that already hold their values and writes into a result
 * node whose type is already set. ApplyBinaryOperator sends comparisons to CompareValues, tests
 * AND and OR directly, and passes the rest to Arithmetic, which splits into concatenation, numbers
 * and dates. Two numbers are first read into Number, so mixed types meet as integers, currency or
 * reals. A pair of types without a rule stores no value and raises no error. Nothing is remembered
 * between calls.
 */
#include "dbengine/sql/expression_operators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/sql/currency_arithmetic.h"
#include "dbengine/sql/math_error.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

using classlib::Currency;
// 24 x 60 x 60 x 1000. Being a double, it makes the product with a day number a double too, where
// a 32-bit product would overflow after 24 days.
constexpr double kMSecsPerDay = 86400000.0;

bool IsOrdering(TExpCode op) {
  return op == kCodeGreater || op == kCodeLess || op == kCodeGreaterEqual ||
         op == kCodeLessEqual;
}

// Relies on the comparison codes being contiguous, from kCodeEqual up to kCodeLessEqual; another
// code placed between them would be taken for a comparison.
bool IsComparison(TExpCode op) { return op >= kCodeEqual && op <= kCodeLessEqual; }

TCompareOutcome Outcome(bool value) {
  return value ? TCompareOutcome::kTrue : TCompareOutcome::kFalse;
}

// The outcome of op for a three-way result.
TCompareOutcome FromOrder(TExpCode op, int order) {
  switch (op) {
    case kCodeEqual: return Outcome(order == 0);
    case kCodeNotEqual: return Outcome(order != 0);
    case kCodeGreater: return Outcome(order > 0);
    case kCodeLess: return Outcome(order < 0);
    case kCodeGreaterEqual: return Outcome(order >= 0);
    case kCodeLessEqual: return Outcome(order <= 0);
    default: return TCompareOutcome::kUndefined;
  }
}

// Compares instead of subtracting, so values far apart cannot overflow, and serves the 128-bit and
// extended types alike.
template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A numeric operand: an integer type's value, a float, or a BCD value as currency.
struct Number {
  enum Kind : std::uint8_t { kWhole, kReal, kCurrency } kind = kWhole;
  std::int64_t whole = 0;  // kWhole: the value; kCurrency: the currency
  double real = 0;
};

// Expects a non-NULL node of numeric type, which the callers check first, because any type other
// than float and BCD is read as an integer.
Number ReadNumber(const TExpToken& node) {
  switch (node.DataType) {
    case kDataTypeFloat: return {Number::kReal, 0, ReadFloat(node)};
    case kDataTypeBcd: return {Number::kCurrency, ReadCurrency(node), 0};
    default: return {Number::kWhole, ReadWhole(node), 0};
  }
}

// Currency is held as a count of ten-thousandths, so 12345 becomes 1.2345.
long double RealOf(const Number& n) {
  switch (n.kind) {
    case Number::kReal: return n.real;
    case Number::kCurrency:
      return static_cast<long double>(n.whole) / classlib::kCurrencyScale;
    default: return static_cast<long double>(n.whole);
  }
}

// Currency against the other value as currency (a float x 10,000 rounded; one beyond the
// currency range compares as extended); floats as extended; integers exactly.
int CompareNumbers(const Number& a, const Number& b) {
  if (a.kind == Number::kCurrency || b.kind == Number::kCurrency) {
    // 128 bits leave room for a large 64-bit integer multiplied by 10,000. The integer 12 against
    // currency 12.5 compares 120000 with 125000 and orders as less.
    const auto as_currency = [](const Number& n, __int128& value) {
      if (n.kind == Number::kCurrency) {
        value = n.whole;
      } else if (n.kind == Number::kWhole) {
        value = WholeToCurrency(n.whole);
      } else {
        Currency c = 0;
        if (!FloatToCurrency(n.real, c)) return false;
        value = c;
      }
      return true;
    };
    __int128 x = 0;
    __int128 y = 0;
    if (as_currency(a, x) && as_currency(b, y)) return Order(x, y);
    return Order(RealOf(a), RealOf(b));
  }
  // Currency has been dealt with above, so what is left is a float against a float or an integer.
  if (a.kind == Number::kReal || b.kind == Number::kReal) return Order(RealOf(a), RealOf(b));
  return Order(a.whole, b.whole);
}

bool IsIntegerOrBoolean(TFieldDataType type) {
  return IsIntegerType(type) || type == kDataTypeBoolean;
}

bool IsBytesType(TFieldDataType type) {
  return type == kDataTypeBytes || type == kDataTypeVarBytes;
}

// The text of a buffer whose node has no type: up to the first zero byte of the buffer.
std::string_view BufferText(const TExpToken& node) {
  const auto* begin = reinterpret_cast<const char*>(node.Value.data());
  // The search is bounded by the buffer size, so a buffer without a zero byte yields its whole
  // length.
  const void* zero = std::memchr(begin, 0, node.Value.size());
  return std::string_view(begin, zero == nullptr ? node.Value.size()
                                                 : static_cast<const char*>(zero) - begin);
}

// Brings dates and timestamps to one unit: a date counts days, a timestamp milliseconds. Day 2
// becomes 172,800,000. Callers pass only these two types.
double DateTimeMSecs(const TExpToken& node) {
  return node.DataType == kDataTypeDate ? ReadInteger(node) * kMSecsPerDay : ReadFloat(node);
}

// The three-way order of two typed, non-NULL values; false for a pair without one.
bool OrderValues(TExpCode op, const TExpToken& left, const TExpToken& right,
                 std::uint32_t locale, int& order) {
  const TFieldDataType lt = left.DataType;
  const TFieldDataType rt = right.DataType;
  // Boolean and byte values have a rule for equality only; under an ordering operator their
  // branches are skipped and the comparison ends as undefined.
  const bool equality = op == kCodeEqual || op == kCodeNotEqual;
  if (IsTextual(left) && IsTextual(right)) {
    order = CompareLocaleText(locale, NodeText(left), NodeText(right), false, 0);
  } else if (IsNumericType(lt) && IsNumericType(rt)) {
    order = CompareNumbers(ReadNumber(left), ReadNumber(right));
  } else if (equality && ((lt == kDataTypeBoolean && IsIntegerOrBoolean(rt)) ||
                          (IsIntegerType(lt) && rt == kDataTypeBoolean))) {
    // A Boolean counts as true for any non-zero word and an integer for any non-zero value, so
    // TRUE equals 5.
    const bool l = lt == kDataTypeBoolean ? ReadWord(left) != 0 : ReadWhole(left) != 0;
    const bool r = rt == kDataTypeBoolean ? ReadWord(right) != 0 : ReadWhole(right) != 0;
    // The 1 means only "different", not "greater", which is why this branch is limited to
    // equality.
    order = l == r ? 0 : 1;
  } else if (lt == kDataTypeDate && rt == kDataTypeDate) {
    order = Order(ReadInteger(left), ReadInteger(right));
  } else if ((lt == kDataTypeDate || lt == kDataTypeTimestamp) &&
             (rt == kDataTypeDate || rt == kDataTypeTimestamp)) {
    // A date stands for its midnight here, so it equals a timestamp only when that has no time of
    // day.
    order = Order(DateTimeMSecs(left), DateTimeMSecs(right));
  } else if (lt == kDataTypeTime && rt == kDataTypeTime) {
    order = Order(ReadInteger(left), ReadInteger(right));
  } else if (equality && IsBytesType(lt) && IsBytesType(rt)) {
    // The count never exceeds either buffer, and a negative DataSize counts as 0.
    const std::size_t count = std::min({static_cast<std::size_t>(std::max(left.DataSize, 0)),
                                        left.Value.size(), right.Value.size()});
    order = CompareBytes(left.Value.data(), right.Value.data(),
                         static_cast<std::int32_t>(count), false);
  } else {
    return false;
  }
  return true;
}

// An undefined outcome leaves the result node as it was.
void StoreOutcome(TCompareOutcome outcome, TExpToken& result) {
  if (outcome != TCompareOutcome::kUndefined) {
    WriteBoolean(result, outcome == TCompareOutcome::kTrue);
  }
}

// --- Arithmetic -------------------------------------------------------------------------------

double CheckedReal(double value, double a, double b) {
  // A NaN is an error only when the operation produced it, as infinity minus infinity does; a NaN
  // operand passes through.
  if (std::isnan(value) && !std::isnan(a) && !std::isnan(b)) throw EInvalidOp();
  // Likewise an infinity counts as overflow only when both operands were finite, as in 1e308 x 10.
  if (std::isinf(value) && std::isfinite(a) && std::isfinite(b)) throw EOverflow();
  return value;
}

double RealArithmetic(TExpCode op, double a, double b) {
  switch (op) {
    case kCodeAdd: return CheckedReal(a + b, a, b);
    case kCodeSubtract: return CheckedReal(a - b, a, b);
    case kCodeMultiply: return CheckedReal(a * b, a, b);
    // Division is the only operator left here: NumericArithmetic deals with MOD and with zero
    // divisors before it calls.
    default: return CheckedReal(a / b, a, b);
  }
}

// Works on unsigned values because signed overflow is undefined in C++, while unsigned arithmetic
// wraps.
std::int64_t WrapArithmetic(TExpCode op, std::int64_t a, std::int64_t b, bool wide) {
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ub = static_cast<std::uint64_t>(b);
  std::uint64_t r = 0;
  switch (op) {
    case kCodeAdd: r = ua + ub; break;
    case kCodeSubtract: r = ua - ub; break;
    default: r = ua * ub; break;
  }
  // A narrow result keeps the low 32 bits and extends their sign: 2147483647 + 1 gives
  // -2147483648.
  return wide ? static_cast<std::int64_t>(r)
              : static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(r)));
}

// Writes a real into a float or timestamp result (the types the verifier gives real results).
void StoreReal(TExpToken& result, double value) {
  if (result.DataType == kDataTypeFloat || result.DataType == kDataTypeTimestamp) {
    WriteFloat(result, value);
  }
}

// Called only when at least one operand is BCD; with two, the left one's scale wins.
std::uint8_t BcdScale(const TExpToken& left, const TExpToken& right) {
  return left.DataType == kDataTypeBcd ? left.Scale : right.Scale;
}

void StoreCurrency(TExpToken& result, Currency value, std::uint8_t scale) {
  if (result.DataType == kDataTypeBcd) WriteCurrency(result, value, scale);
}

bool IsZero(const Number& n) {
  return n.kind == Number::kReal ? n.real == 0 : n.whole == 0;
}

// +, -, *, / and MOD between two numbers; false for a pair not defined.
bool NumericArithmetic(TExpCode op, const TExpToken& left, const TExpToken& right,
                       TExpToken& result) {
  const Number a = ReadNumber(left);
  const Number b = ReadNumber(right);
  const bool divides = op == kCodeDivide || op == kCodeMod;
  // A zero divisor makes the result NULL instead of raising an error. It returns true because the
  // pair is defined, and it must come before any division below.
  if (divides && IsZero(b)) {
    result.IsNull = 1;
    return true;
  }
  if (op == kCodeMod) {
    // MOD is defined between integers only; a float or BCD operand leaves the result unwritten.
    if (a.kind != Number::kWhole || b.kind != Number::kWhole) return false;
    const bool wide = left.DataType == kDataTypeLargeInt || right.DataType == kDataTypeLargeInt;
    // The remainder of a division by -1 is 0 (and the quotient could overflow).
    const std::int64_t rest =
        b.whole == -1 ? 0
                      : (wide ? a.whole % b.whole
                              : static_cast<std::int32_t>(a.whole) %
                                    static_cast<std::int32_t>(b.whole));
    // C++ division truncates toward zero, so the remainder takes the dividend's sign: -7 MOD 3 is
    // -1.
    WriteWholeAs(result, rest);
    return true;
  }
  // Tested before currency, so a float combined with a BCD value is computed as a float.
  if (a.kind == Number::kReal || b.kind == Number::kReal) {
    StoreReal(result, RealArithmetic(op, static_cast<double>(RealOf(a)),
                                     static_cast<double>(RealOf(b))));
    return true;
  }
  if (a.kind == Number::kCurrency || b.kind == Number::kCurrency) {
    const std::uint8_t scale = BcdScale(left, right);
    const bool both = a.kind == Number::kCurrency && b.kind == Number::kCurrency;
    Currency value = 0;
    switch (op) {
      case kCodeAdd:
      case kCodeSubtract: {
        // An integer is scaled to currency before adding: 1.5 + 2 is 15000 + 20000 = 35000, that
        // is 3.5.
        const __int128 x = a.kind == Number::kCurrency ? a.whole : WholeToCurrency(a.whole);
        const __int128 y = b.kind == Number::kCurrency ? b.whole : WholeToCurrency(b.whole);
        value = CheckedCurrency(op == kCodeAdd ? x + y : x - y);
        break;
      }
      case kCodeMultiply:
        // Two currencies carry the scale twice, so it is divided out once: 1.5 x 2.5 is 15000 x
        // 25000 / 10000 = 37500. With an integer the scale occurs once and the product stands: 1.5
        // x 3 is 45000.
        value = both ? DivideRounded(__int128{a.whole} * b.whole, classlib::kCurrencyScale)
                     : CheckedCurrency(__int128{a.whole} * b.whole);
        break;
      default:  // division: the quotient as currency, rounded
        if (both) {
          // The scales cancel in the quotient, so one is put back first: 3.0 / 1.5 is 30000 x
          // 10000 / 15000 = 20000, that is 2.
          value = DivideRounded(__int128{a.whole} * classlib::kCurrencyScale, b.whole);
        } else if (a.kind == Number::kCurrency) {
          // An integer divisor leaves the dividend's scale in place: 3.0 / 2 is 30000 / 2 = 15000.
          value = DivideRounded(a.whole, b.whole);
        } else {
          // The scale is applied twice, once to turn the integer into currency and once for the
          // scale the divisor cancels: 3 / 1.5 is 300000000 / 15000 = 20000.
          value = DivideRounded(__int128{a.whole} * classlib::kCurrencyScale *
                                    classlib::kCurrencyScale,
                                b.whole);
        }
        break;
    }
    StoreCurrency(result, value, scale);
    return true;
  }
  // Dividing two integers gives a real, so 7 / 2 is 3.5 and not 3.
  if (op == kCodeDivide) {
    StoreReal(result, RealArithmetic(op, static_cast<double>(a.whole),
                                     static_cast<double>(b.whole)));
    return true;
  }
  // One 64-bit operand is enough to make the calculation wrap at 64 bits instead of 32.
  const bool wide = left.DataType == kDataTypeLargeInt || right.DataType == kDataTypeLargeInt;
  WriteWholeAs(result, WrapArithmetic(op, a.whole, b.whole, wide));
  return true;
}

// Dates, times and timestamps with numbers and with each other; false for other pairs.
bool DateTimeArithmetic(TExpCode op, const TExpToken& left, const TExpToken& right,
                        TExpToken& result) {
  const TFieldDataType lt = left.DataType;
  const TFieldDataType rt = right.DataType;
  const auto low32 = [](const TExpToken& n) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ReadWhole(n)));
  };
  const auto wrap32 = [](std::uint32_t v) {
    return static_cast<std::int64_t>(static_cast<std::int32_t>(v));
  };
  if (op == kCodeAdd) {
    // Addition works in either order: the operand that is not an integer is the base, so 1 + date
    // equals date + 1.
    const bool left_first = !IsIntegerType(lt);
    const TExpToken& base = left_first ? left : right;
    const TExpToken& number = left_first ? right : left;
    if (!IsIntegerType(number.DataType)) return false;
    if (base.DataType == kDataTypeDate || base.DataType == kDataTypeTime) {
      // Dates count days and times milliseconds, both in 32-bit integers, so one wrapping addition
      // serves both.
      WriteWholeAs(result,
                   wrap32(static_cast<std::uint32_t>(ReadInteger(base)) + low32(number)));
    } else if (base.DataType == kDataTypeTimestamp) {
      // A number added to a timestamp counts milliseconds, whereas the same number added to a date
      // counts days.
      StoreReal(result, ReadFloat(base) + static_cast<double>(ReadWhole(number)));
    } else {
      return false;
    }
    return true;
  }
  if (op != kCodeSubtract) return false;
  if ((lt == kDataTypeDate && rt == kDataTypeDate) ||
      (lt == kDataTypeTime && rt == kDataTypeTime)) {
    WriteWholeAs(result, wrap32(static_cast<std::uint32_t>(ReadInteger(left)) -
                                static_cast<std::uint32_t>(ReadInteger(right))));
  } else if ((lt == kDataTypeDate || lt == kDataTypeTime) && IsIntegerType(rt)) {
    WriteWholeAs(result,
                 wrap32(static_cast<std::uint32_t>(ReadInteger(left)) - low32(right)));
  } else if (lt == kDataTypeTimestamp) {
    // Whatever is taken from a timestamp is first expressed in milliseconds: dates are multiplied
    // out, while times and plain integers are used as they are.
    double subtrahend = 0;
    switch (rt) {
      case kDataTypeDate:
      case kDataTypeTimestamp: subtrahend = DateTimeMSecs(right); break;
      case kDataTypeTime: subtrahend = ReadInteger(right); break;
      default:
        if (!IsIntegerType(rt)) return false;
        subtrahend = static_cast<double>(ReadWhole(right));
    }
    StoreReal(result, ReadFloat(left) - subtrahend);
  } else {
    return false;
  }
  return true;
}

// An operand without a type counts as empty text, so joining 'ab' with it gives 'ab'.
void Concatenate(const TExpToken& left, const TExpToken& right, TExpToken& result) {
  const std::string_view a = left.DataType == kDataTypeUnknown ? std::string_view{} : NodeText(left);
  const std::string_view b =
      right.DataType == kDataTypeUnknown ? std::string_view{} : NodeText(right);
  // One byte more than the text for the closing zero: 'ab' and 'cde' reserve 6.
  ReserveValue(result, static_cast<std::int32_t>(a.size() + b.size() + 1));
  // Empty parts are skipped because an empty view may hold a null pointer, which memcpy does not
  // accept even for zero bytes.
  if (!a.empty()) std::memcpy(result.Value.data(), a.data(), a.size());
  if (!b.empty()) std::memcpy(result.Value.data() + a.size(), b.data(), b.size());
  result.Value[a.size() + b.size()] = 0;
  result.Scale = 0;
}

void Arithmetic(TExpCode op, const TExpToken& left, const TExpToken& right, TExpToken& result) {
  const bool textual = IsTextual(left) || IsTextual(right);
  // Stands before the NULL test so that a NULL operand does not turn a concatenation into NULL.
  // Text joined with a number or a date writes nothing.
  if (op == kCodeAdd && textual) {
    const bool joinable = (IsTextual(left) || left.DataType == kDataTypeUnknown) &&
                          (IsTextual(right) || right.DataType == kDataTypeUnknown);
    if (joinable) Concatenate(left, right, result);
    return;
  }
  if (left.IsNull != 0 || right.IsNull != 0) {
    SetNull(result);
    return;
  }
  if (IsNumericType(left.DataType) && IsNumericType(right.DataType)) {
    NumericArithmetic(op, left, right, result);
  } else {
    DateTimeArithmetic(op, left, right, result);
  }
}

void NormalizeBooleanResult(TExpToken& result) {
  if (result.DataType == kDataTypeBoolean) WriteWord(result, ReadWord(result) != 0 ? 1 : 0);
}

}  // namespace

TCompareOutcome CompareValues(TExpCode op, const TExpToken& left, const TExpToken& right,
                              std::uint32_t locale) {
  // Only the low seven bits select the operator; the bit above them is ignored.
  op &= 0x7F;
  if (!IsComparison(op)) return TCompareOutcome::kUndefined;
  // Ordering two texts ignores the NULL flags: a NULL text is the empty text.
  const bool text_order = IsOrdering(op) && IsTextual(left) && IsTextual(right);
  // With a NULL on either side the outcome is always decided here and never undefined: two NULLs
  // are equal, and a NULL differs from any value.
  if (!text_order && (left.IsNull != 0 || right.IsNull != 0)) {
    const bool both = left.IsNull != 0 && right.IsNull != 0;
    switch (op) {
      case kCodeEqual: return Outcome(both);
      case kCodeNotEqual: return Outcome(!both);
      case kCodeGreater:
      case kCodeLess: return TCompareOutcome::kFalse;
      // Greater-or-equal and less-or-equal hold only through their "equal" half, that is when both
      // sides are NULL.
      default: return Outcome(both);
    }
  }
  // Reached with an untyped operand that is not flagged NULL. It equals nothing, and only a typed
  // text on the left can be ordered against it, using the raw buffer.
  if (left.DataType == kDataTypeUnknown || right.DataType == kDataTypeUnknown) {
    if (op == kCodeEqual) return TCompareOutcome::kFalse;
    if (op == kCodeNotEqual) return TCompareOutcome::kTrue;
    if ((op == kCodeGreaterEqual || op == kCodeLessEqual) && IsTextual(left) &&
        right.DataType == kDataTypeUnknown) {
      return FromOrder(op, CompareLocaleText(locale, NodeText(left), BufferText(right), false, 0));
    }
    return TCompareOutcome::kUndefined;
  }
  int order = 0;
  if (!OrderValues(op, left, right, locale, order)) return TCompareOutcome::kUndefined;
  return FromOrder(op, order);
}

void ApplyUnaryOperator(TExpCode op, const TExpToken& operand, TExpToken& result) {
  op &= 0x7F;
  if (op == kCodeNot) {
    WriteBoolean(result, ReadWord(operand) == 0);
    return;
  }
  if (op != kCodeMinusSign && op != kCodePlusSign) return;
  if (operand.IsNull != 0) {
    result.IsNull = 1;
    return;
  }
  const bool minus = op == kCodeMinusSign;
  // The writer is chosen by the operand's type, so the result node has to be of that same type.
  switch (operand.DataType) {
    case kDataTypeSmallInt:
    case kDataTypeWord: {
      const std::uint16_t v = ReadWord(operand);
      // Negation wraps within 16 bits, so -32768 stays -32768; the wider integer cases below do
      // the same at their own width.
      WriteWord(result, minus ? static_cast<std::uint16_t>(0u - v) : v);
      break;
    }
    case kDataTypeInteger:
    case kDataTypeDate:
    case kDataTypeTime: {
      const auto v = static_cast<std::uint32_t>(ReadInteger(operand));
      WriteInteger(result, static_cast<std::int32_t>(minus ? 0u - v : v));
      break;
    }
    case kDataTypeLargeInt: {
      const auto v = static_cast<std::uint64_t>(ReadLargeInt(operand));
      WriteLargeInt(result, static_cast<std::int64_t>(minus ? 0u - v : v));
      break;
    }
    case kDataTypeFloat:
    case kDataTypeTimestamp:
      WriteFloat(result, minus ? -ReadFloat(operand) : ReadFloat(operand));
      break;
    case kDataTypeBcd: {
      const Currency c = ReadCurrency(operand);
      // Widened before the sign changes, since the smallest 64-bit value has no positive
      // counterpart in 64 bits.
      WriteCurrency(result, minus ? CheckedCurrency(-__int128{c}) : c, operand.Scale);
      break;
    }
    default: break;
  }
}

// Both operands must already be evaluated; AND and OR do not skip the right one here.
void ApplyBinaryOperator(TExpCode op, const TExpToken& left, const TExpToken& right,
                         TExpToken& result, std::uint32_t locale) {
  op &= 0x7F;
  // Integer +, - and * into an integer (an UPDATE's Grp + 1 on every row) wrap at 32 bits as
  // the general path does, without its conversions to and from a number of any kind.
  if (left.DataType == kDataTypeInteger && right.DataType == kDataTypeInteger &&
      result.DataType == kDataTypeInteger && left.IsNull == 0 && right.IsNull == 0 &&
      (op == kCodeAdd || op == kCodeSubtract || op == kCodeMultiply)) {
    // The 64-bit intermediate holds any sum or product of two 32-bit values, and the narrow wrap
    // then cuts it to the low 32 bits.
    WriteInteger(result, static_cast<std::int32_t>(
                             WrapArithmetic(op, ReadInteger(left), ReadInteger(right), false)));
    return;
  }
  if (IsComparison(op)) {
    StoreOutcome(CompareValues(op, left, right, locale), result);
  } else if (op == kCodeAnd) {
    // Both operands are read as words and their NULL flags are not consulted, here or for OR.
    WriteBoolean(result, ReadWord(left) != 0 && ReadWord(right) != 0);
  } else if (op == kCodeOr) {
    WriteBoolean(result, ReadWord(left) != 0 || ReadWord(right) != 0);
  } else if (op == kCodeAdd || op == kCodeSubtract || op == kCodeMultiply ||
             op == kCodeDivide || op == kCodeMod) {
    Arithmetic(op, left, right, result);
  }
  NormalizeBooleanResult(result);
}

// Appends to the left operand's own buffer instead of copying it, so in a chain such as a + b + c
// + d the text already joined is not copied again at each step. The left node loses its value.
bool ConcatenateOnto(TExpToken& left, const TExpToken& right, TExpToken& result) {
  // On false nothing has been changed, and the caller can still use ApplyBinaryOperator.
  if (&left == &result || !IsTextual(left) ||
      !(IsTextual(right) || right.DataType == kDataTypeUnknown)) {
    return false;
  }
  // Measured before the swap, after which the left node holds the result's old buffer.
  const std::size_t kept = NodeText(left).size();
  result.Value.Swap(left.Value);
  // The left operand's next value is made afresh. A large storage it was handed in return is let
  // go, so the chain's storage does not pile up from one evaluation to the next.
  if (left.Value.Capacity() > static_cast<std::size_t>(TExpToken::kSmallBufferSize)) {
    left.Value.Release();
  }
  left.DataSize = 0;
  const std::string_view added =
      right.DataType == kDataTypeUnknown ? std::string_view{} : NodeText(right);
  // The left text already lies in the buffer, so growing it here must preserve the first kept
  // bytes.
  ReserveValue(result, static_cast<std::int32_t>(kept + added.size() + 1));
  if (!added.empty()) std::memcpy(result.Value.data() + kept, added.data(), added.size());
  result.Value[kept + added.size()] = 0;
  result.Scale = 0;
  return true;
}

void ApplyStringComparison(TExpCode op, std::int32_t partial_length, bool case_insensitive,
                           const TExpToken& left, const TExpToken& right, TExpToken& result,
                           std::uint32_t locale) {
  op &= 0x7F;
  if (op != kCodeEqual && op != kCodeNotEqual) return;
  bool equal = false;
  // The NULL rule of CompareValues: two NULLs are equal, one NULL is not.
  if (left.IsNull != 0 || right.IsNull != 0) {
    equal = left.IsNull != 0 && right.IsNull != 0;
  } else if (left.DataType == kDataTypeUnknown || right.DataType == kDataTypeUnknown) {
    equal = false;
  } else {
    // A negative partial length becomes 0, the value CompareValues passes for an ordinary
    // comparison.
    equal = CompareLocaleText(locale, NodeText(left), NodeText(right), case_insensitive,
                              std::max(partial_length, 0)) == 0;
  }
  // Not-equal is the exact inverse, so a NULL against a value gives TRUE for "<>".
  WriteBoolean(result, op == kCodeEqual ? equal : !equal);
  NormalizeBooleanResult(result);
}

}  // namespace dbe
