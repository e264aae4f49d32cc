/*
 * Converts a tagged value to the type a caller asks for. The integer kinds share 64-bit integer
 * storage, Single, Double and Date share double, and Currency is a scaled integer, so type_
 * decides how value_ is read. Each As function picks its case by type_ and ends in ConversionError
 * for kinds it does not accept. AsInteger narrows the result of AsInt64, while AsBoolean,
 * AsCurrency and AsDateTime take numbers through AsFloat.
 */
#include "platform/classlib/variant.h"

#include <cmath>
#include <limits>

#include "platform/classlib/currency_text.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/date_time_text.h"
#include "platform/classlib/float_text.h"
#include "platform/classlib/integer_text.h"
#include "platform/classlib/text_compare.h"

namespace classlib {

TVariant TVariant::Null() { return TVariant(varNull, std::monostate{}); }
// Small kinds are widened to the shared storage, and the explicit tag keeps the kind that the
// storage alone would lose.
TVariant TVariant::Smallint(std::int16_t value) { return TVariant(varSmallint, std::int64_t{value}); }
TVariant TVariant::Byte(std::uint8_t value) { return TVariant(varByte, std::int64_t{value}); }
TVariant TVariant::Single(float value) { return TVariant(varSingle, double{value}); }
TVariant TVariant::FromCurrency(Currency value) { return TVariant(varCurrency, value); }
TVariant TVariant::FromDate(TDateTime value) { return TVariant(varDate, value); }

std::string VarTypeName(TVarType type) {
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varByte: return "Byte";
    case varInt64: return "Int64";
    case varString: return "String";
    case varArray: return "Array";
  }
  return "Unknown";
}

// Date and Boolean are not numeric here, so callers that accept dates test for varDate themselves.
bool TVariant::IsNumeric() const {
  switch (type_) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    case varByte: case varInt64:
      return true;
    default:
      return false;
  }
}

// This always throws, so callers have no return value after it.
void TVariant::ConversionError(const char* target) const {
  throw EVariantError("Could not convert variant of type (" + VarTypeName(type_) +
                      ") into type (" + target + ")");
}

bool TVariant::AsBoolean() const {
  switch (type_) {
    case varBoolean: return std::get<bool>(value_);
    case varString: {
      const std::string& text = std::get<std::string>(value_);
      // The two words are tried first, in any letter case; other text must be a number, so "2.5"
      // is true.
      if (AnsiSameText(text, "True")) return true;
      if (AnsiSameText(text, "False")) return false;
      return StrToFloat(text) != 0;
    }
    default:
      // The test is on the unrounded value, so 0.5 is true although AsInt64 would give 0.
      if (IsNumeric() || type_ == varDate) return AsFloat() != 0;
      ConversionError("Boolean");
  }
}

std::int64_t TVariant::AsInt64() const {
  switch (type_) {
    case varSmallint: case varInteger: case varByte: case varInt64:
      return std::get<std::int64_t>(value_);
    // Halves round away from zero here, so a currency amount of 2.5 gives 3.
    case varCurrency: return std::llround(static_cast<double>(std::get<std::int64_t>(value_)) /
                                          kCurrencyScale);
    // True is -1, not 1, and AsFloat gives the same.
    case varBoolean: return std::get<bool>(value_) ? -1 : 0;
    case varString: return StrToInt64(std::get<std::string>(value_));
    case varSingle: case varDouble: case varDate: {
      // In the default rounding mode halves go to the even neighbour, so a double of 2.5 gives 2,
      // unlike the currency case.
      const double value = std::nearbyint(std::get<double>(value_));
      // The limit lies just under 2^63, so the cast below stays in range; the negated test also
      // rejects NaN, which fails every comparison.
      if (!(std::fabs(value) < 9.2e18)) ConversionError("Int64");
      return static_cast<std::int64_t>(value);
    }
    default: ConversionError("Int64");
  }
}

std::int32_t TVariant::AsInteger() const {
  const std::int64_t value = AsInt64();
  // A value outside 32 bits raises an error instead of being cut down.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    ConversionError("Integer");
  }
  return static_cast<std::int32_t>(value);
}

double TVariant::AsFloat() const {
  switch (type_) {
    case varSmallint: case varInteger: case varByte: case varInt64:
      return static_cast<double>(std::get<std::int64_t>(value_));
    case varCurrency:
      return static_cast<double>(std::get<std::int64_t>(value_)) / kCurrencyScale;
    case varSingle: case varDouble: case varDate: return std::get<double>(value_);
    case varBoolean: return std::get<bool>(value_) ? -1 : 0;
    case varString: return StrToFloat(std::get<std::string>(value_));
    // Empty and Null end here too: they raise an error and do not count as 0.
    default: ConversionError("Double");
  }
}

Currency TVariant::AsCurrency() const {
  // The stored scaled integer is returned as it is, since a trip through double could lose digits
  // of a large amount.
  if (type_ == varCurrency) return std::get<std::int64_t>(value_);
  if (type_ == varString) return StrToCurr(std::get<std::string>(value_));
  // The remaining kinds are scaled first and then rounded to the nearest unit, so True becomes
  // minus one whole currency unit.
  const double scaled = AsFloat() * kCurrencyScale;
  if (!(std::fabs(scaled) < 9.2e18)) ConversionError("Currency");
  return std::llround(scaled);
}

TDateTime TVariant::AsDateTime() const {
  if (type_ == varString) return StrToDateTime(std::get<std::string>(value_));
  // A number is taken as a date-time directly, so 1.5 is noon of day 1. Boolean is refused,
  // although AsFloat would accept it.
  if (IsNumeric() || type_ == varDate) return AsFloat();
  ConversionError("Date");
}

std::string TVariant::AsString() const {
  switch (type_) {
    // Empty and Null have a text form, the empty string, although the numeric conversions refuse
    // them.
    case varEmpty: case varNull: return "";
    case varSmallint: case varInteger: case varByte: case varInt64:
      return IntToStr(std::get<std::int64_t>(value_));
    case varCurrency: return CurrToStr(std::get<std::int64_t>(value_));
    case varSingle: case varDouble: return FloatToStr(std::get<double>(value_));
    case varDate: return FormatDateTime("c", std::get<double>(value_));
    // These are the words AsBoolean recognises, so a Boolean survives the trip through text.
    case varBoolean: return std::get<bool>(value_) ? "True" : "False";
    case varString: return std::get<std::string>(value_);
    // An array has no text form and leaves the switch for the error below.
    case varArray: break;
  }
  ConversionError("String");
}

const std::vector<TVariant>& TVariant::Elements() const {
  // The check gives the variant's own error in place of the one std::get would throw. The
  // reference returned points into this variant, so it must not outlive it.
  if (type_ != varArray) ConversionError("Array");
  return std::get<std::vector<TVariant>>(value_);
}

}  // namespace classlib
