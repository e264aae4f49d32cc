// Numeric functions of the evaluator. Arguments are read as extended floats; a NULL argument
// gives a NULL result; ACOS, ASIN, COT, EXP, LOG and LOG10 turn a floating-point fault into
// NULL, every other function lets it through as EMathError.
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "dbengine/core/values/sql_date_parts.h"
#include "dbengine/core/values/sql_rounding.h"
#include "dbengine/sql/currency_arithmetic.h"
#include "dbengine/sql/evaluator_functions.h"
#include "dbengine/sql/expression_operators.h"
#include "dbengine/sql/math_error.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/value_conversion.h"
#include "platform/classlib/bcd.h"

namespace dbe {
namespace {

// The NULL flag is not looked at here, so callers rule out NULL before they read the value.
long double FloatArgument(const TExpToken& node) {
  return NumericValueToFloat(node.DataType, node.Value);
}

// A real result into the node (float), after the fault check of the function family.
void StoreCheckedReal(TExpToken& node, long double value) {
  // NaN marks an argument outside the function's domain, as for SQRT of -1, and an infinity a
  // result with no finite value, as for POWER(0, -1). Both are tested before the write, so a fault
  // leaves the node's value as it was.
  if (std::isnan(value)) throw EInvalidOp();
  if (std::isinf(value)) throw EOverflow();
  WriteFloat(node, static_cast<double>(value));
}

// The same for the functions whose faults give NULL.
void StoreRealOrNull(TExpToken& node, long double value) {
  // One test covers NaN and both infinities: LOG(-1) gives NaN and LOG(0) gives minus infinity,
  // and both end as NULL.
  if (!std::isfinite(value)) {
    SetNull(node);
    return;
  }
  WriteFloat(node, static_cast<double>(value));
}

// The result keeps the argument's own type instead of passing through a float, so large 64-bit
// integers lose no digits. A type without a case leaves the node as it was. The caller has already
// handled NULL.
void EvaluateAbs(TExpToken& node, const TExpToken& a0) {
  switch (a0.DataType) {
    case kDataTypeSmallInt: {
      const std::int16_t v = ReadSmallInt(a0);
      // The minimum, -32768, has no positive counterpart in 16 bits and is returned unchanged. The
      // two wider integer cases follow the same rule, and there negating the minimum would be
      // undefined behaviour.
      WriteSmallInt(node, v == std::numeric_limits<std::int16_t>::min()
                              ? v : static_cast<std::int16_t>(v < 0 ? -v : v));
      break;
    }
    case kDataTypeInteger: {
      const std::int32_t v = ReadInteger(a0);
      WriteInteger(node, v == std::numeric_limits<std::int32_t>::min() ? v : (v < 0 ? -v : v));
      break;
    }
    case kDataTypeLargeInt: {
      const std::int64_t v = ReadLargeInt(a0);
      WriteLargeInt(node, v == std::numeric_limits<std::int64_t>::min() ? v : (v < 0 ? -v : v));
      break;
    }
    case kDataTypeWord: WriteWord(node, ReadWord(a0)); break;
    case kDataTypeFloat: WriteFloat(node, std::fabs(ReadFloat(a0))); break;
    case kDataTypeBcd: {
      const classlib::Currency c = ReadCurrency(a0);
      // The sign is changed in 128 bits, where it cannot overflow, before CheckedCurrency brings
      // the amount back to Currency.
      WriteCurrency(node, c < 0 ? CheckedCurrency(-__int128{c}) : c, a0.Scale);
      break;
    }
    default: break;
  }
}

// Serves both ROUND and TRUNCATE, told apart by the node's code. The count of decimals is the
// optional second argument and is 0 when missing, so ROUND(x) rounds to a whole number.
void EvaluateRounding(TExpToken& node, const TExpToken& a0, const TEvaluationContext& context) {
  std::int32_t decimals = 0;
  if (node.ArgumentCount() > 1) {
    const TExpToken* a1 = EvaluatedArgument(node, 1, context);
    if (a1 != nullptr) decimals = IntegerArgumentValue(a1->DataType, a1->Value);
  }
  const bool round = node.Code == kCodeRound;
  switch (a0.DataType) {
    case kDataTypeFloat: {
      const double x = ReadFloat(a0);
      WriteFloat(node, round ? RoundFloat(decimals, x) : TruncateFloat(decimals, x));
      break;
    }
    case kDataTypeBcd: {
      const classlib::Currency c = ReadCurrency(a0);
      if (round) {
        classlib::Currency rounded = 0;
        // The BCD library's exception becomes EOverflow, which StoreCheckedReal raises too, so
        // callers meet one kind of overflow error.
        try {
          rounded = RoundCurrency(decimals, c);
        } catch (const classlib::EBcdOverflowException&) {
          throw EOverflow();
        }
        WriteCurrency(node, rounded, node.Scale);
      } else {
        // TRUNCATE writes the argument's scale, while ROUND above keeps the scale already set in
        // the node.
        WriteCurrency(node, TruncateCurrency(decimals, c), a0.Scale);
      }
      break;
    }
    default:
      // An integer passes through whatever the count of decimals is, so a negative count does not
      // round 123 to 120. Other types leave the node unwritten.
      if (IsIntegerType(a0.DataType)) WriteWholeAs(node, ReadWhole(a0));
      break;
  }
}

std::int64_t WholeMSecs(long double value) {
  const long double whole = std::trunc(value);
  // The upper bound is exclusive because 2^63 itself does not fit in 64 bits. The condition is
  // written as a negated range so that NaN, for which both comparisons are false, is refused as
  // well; casting such a value would be undefined.
  if (!(whole >= -9223372036854775808.0L && whole < 9223372036854775808.0L)) throw EInvalidOp();
  return static_cast<std::int64_t>(whole);
}

std::int64_t SplitMSecs(TExpCode code, std::int64_t ms) {
  switch (code) {
    case kCodeYearsFromMSecs: return YearsFromMSecs(ms);
    case kCodeDaysFromMSecs: return DaysFromMSecs(ms);
    case kCodeHoursFromMSecs: return HoursFromMSecs(ms);
    case kCodeMinsFromMSecs: return MinutesFromMSecs(ms);
    case kCodeSecsFromMSecs: return SecondsFromMSecs(ms);
    // Reached for kCodeMSecsFromMSecs, the one remaining code that IsUnaryMath lets through to
    // here.
    default: return MSecsFromMSecs(ms);
  }
}

// The integer next up or down, as a 32-bit integer.
std::int64_t IntegralPart(long double x, bool up) {
  const long double whole = up ? std::ceil(x) : std::floor(x);
  // The range is checked after rounding: 2147483647.5 passes as a floor but is refused as a
  // ceiling. NaN fails the negated test too.
  if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) throw EInvalidOp();
  return static_cast<std::int32_t>(whole);
}

std::mt19937_64& RandomGenerator() {
  // One generator per thread, seeded once: RAND gives no repeatable sequence.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

// Without a range, or with a NULL one, the result is a fraction from 0 up to but not including 1.
// With a range it is a whole number, still written as a float.
void EvaluateRand(TExpToken& node, const TEvaluationContext& context) {
  const TExpToken* range = node.ArgumentCount() > 0 ? EvaluatedArgument(node, 0, context)
                                                    : nullptr;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  if (range == nullptr || range->IsNull != 0) {
    WriteFloat(node, unit(RandomGenerator()));
    return;
  }
  const std::int32_t limit = IntegerArgumentValue(range->DataType, range->Value);
  // The draw stays below 1, so a limit of 10 gives 0 to 9: a draw of 0.97 becomes 9.7 and then 9.
  // A limit of zero or less gives 0 without using the generator.
  const double value = limit <= 0 ? 0.0 : std::floor(unit(RandomGenerator()) * limit);
  WriteFloat(node, value);
}

// Functions of one argument read as a float.
void EvaluateUnaryMath(TExpToken& node, const TExpToken& a0) {
  const long double x = FloatArgument(a0);
  switch (node.Code) {
    case kCodeAcos: StoreRealOrNull(node, std::acos(x)); break;
    case kCodeAsin: StoreRealOrNull(node, std::asin(x)); break;
    case kCodeAtan: StoreCheckedReal(node, std::atan(x)); break;
    case kCodeCeiling: WriteWholeAs(node, IntegralPart(x, true)); break;
    case kCodeFloor: WriteWholeAs(node, IntegralPart(x, false)); break;
    case kCodeCos: StoreCheckedReal(node, std::cos(x)); break;
    case kCodeSin: StoreCheckedReal(node, std::sin(x)); break;
    case kCodeTan: StoreCheckedReal(node, std::tan(x)); break;
    // A zero argument becomes infinity without a division, and StoreRealOrNull then turns it into
    // NULL.
    case kCodeCot: StoreRealOrNull(node, x == 0 ? std::numeric_limits<long double>::infinity()
                                                 : 1.0L / std::tan(x));
      break;
    case kCodeDegrees: StoreCheckedReal(node, x * 180.0L / std::numbers::pi_v<long double>); break;
    case kCodeRadians: StoreCheckedReal(node, x * std::numbers::pi_v<long double> / 180.0L); break;
    case kCodeExp: StoreRealOrNull(node, std::exp(x)); break;
    case kCodeLog: StoreRealOrNull(node, std::log(x)); break;
    case kCodeLog10: StoreRealOrNull(node, std::log10(x)); break;
    case kCodeSqrt: StoreCheckedReal(node, std::sqrt(x)); break;
    case kCodeSign: WriteWholeAs(node, x < 0 ? -1 : (x > 0 ? 1 : 0)); break;
    // Every code not named above is taken as a split of milliseconds, so a function newly admitted
    // by IsUnaryMath needs its own case here.
    default: WriteWholeAs(node, SplitMSecs(node.Code, WholeMSecs(x))); break;
  }
}

// Has to agree with the switch in EvaluateUnaryMath: a code missing here is reported as not
// numeric and never reaches it.
bool IsUnaryMath(TExpCode code) {
  switch (code) {
    case kCodeAcos: case kCodeAsin: case kCodeAtan: case kCodeCeiling: case kCodeFloor:
    case kCodeCos: case kCodeSin: case kCodeTan: case kCodeCot: case kCodeDegrees:
    case kCodeRadians: case kCodeExp: case kCodeLog: case kCodeLog10: case kCodeSqrt:
    case kCodeSign: case kCodeYearsFromMSecs: case kCodeDaysFromMSecs: case kCodeHoursFromMSecs:
    case kCodeMinsFromMSecs: case kCodeSecsFromMSecs: case kCodeMSecsFromMSecs:
      return true;
    default:
      return false;
  }
}

}  // namespace

// PI and RAND are settled first because they need no argument. The family test comes before any
// argument is evaluated, so a foreign code returns false with nothing computed.
bool EvaluateNumericFunction(TExpToken& node, const TEvaluationContext& context) {
  const TExpCode code = node.Code;
  if (code == kCodePi) {
    WriteFloat(node, std::numbers::pi);
    return true;
  }
  if (code == kCodeRand) {
    EvaluateRand(node, context);
    return true;
  }
  const bool two_arguments = code == kCodeMod || code == kCodeAtan2 || code == kCodePower;
  if (!two_arguments && !IsUnaryMath(code) && code != kCodeAbs && code != kCodeRound &&
      code != kCodeTruncate) {
    return false;
  }
  const TExpToken* a0 = EvaluatedArgument(node, 0, context);
  // The code belongs to this family even when an argument is missing, so the answer is true and
  // the node keeps its earlier value.
  if (a0 == nullptr) return true;
  if (two_arguments) {
    const TExpToken* a1 = EvaluatedArgument(node, 1, context);
    if (a1 == nullptr) return true;
    // MOD goes to the binary operator before the NULL test, so the operator itself deals with NULL
    // operands.
    if (code == kCodeMod) {
      ApplyBinaryOperator(kCodeMod, *a0, *a1, node, context.Locale);
    } else if (a0->IsNull != 0 || a1->IsNull != 0) {
      SetNull(node);
    } else if (code == kCodeAtan2) {
      StoreCheckedReal(node, std::atan2(FloatArgument(*a0), FloatArgument(*a1)));
    } else {
      StoreCheckedReal(node, std::pow(FloatArgument(*a0), FloatArgument(*a1)));
    }
    return true;
  }
  // This one test serves all the functions below, which read the first argument's value without
  // checking its flag.
  if (a0->IsNull != 0) {
    SetNull(node);
    return true;
  }
  if (code == kCodeAbs) {
    EvaluateAbs(node, *a0);
  } else if (code == kCodeRound || code == kCodeTruncate) {
    EvaluateRounding(node, *a0, context);
  } else {
    EvaluateUnaryMath(node, *a0);
  }
  return true;
}

}  // namespace dbe
