// The class library's variant: one value of a small set of types (empty, null, the integers,
// floats, currency, date, Boolean, 8-bit text) or an array of variants, with the conversions
// the dataset framework and the database components use. A value type.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/classlib/currency.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/exception.h"

namespace classlib {

// The type codes of the class library.
enum TVarType : std::uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varBoolean = 11,
  varByte = 17,
  varInt64 = 20,
  varString = 0x100,
  varArray = 0x2000,
};

// A conversion the value's type does not allow.
class EVariantError : public Exception {
 public:
  explicit EVariantError(const std::string& message) : Exception(message) {}
};

class TVariant {
 public:
  TVariant() = default;  // empty
  TVariant(bool value) : type_(varBoolean), value_(value) {}
  TVariant(std::int32_t value) : type_(varInteger), value_(std::int64_t{value}) {}
  TVariant(std::int64_t value) : type_(varInt64), value_(value) {}
  TVariant(double value) : type_(varDouble), value_(value) {}
  TVariant(const char* text) : type_(varString), value_(std::string(text)) {}
  TVariant(std::string text) : type_(varString), value_(std::move(text)) {}
  TVariant(std::vector<TVariant> elements) : type_(varArray), value_(std::move(elements)) {}

  static TVariant Null();
  static TVariant Smallint(std::int16_t value);
  static TVariant Byte(std::uint8_t value);
  static TVariant Single(float value);
  static TVariant FromCurrency(Currency value);
  static TVariant FromDate(TDateTime value);

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  // Empty or null: no value.
  bool IsClear() const { return type_ == varEmpty || type_ == varNull; }
  bool IsArray() const { return type_ == varArray; }
  bool IsNumeric() const;
  bool IsText() const { return type_ == varString; }

  // Conversions; EVariantError for an empty, null or array value, EConvertError for text that
  // is no number, date or Boolean.
  bool AsBoolean() const;
  std::int32_t AsInteger() const;  // EVariantError when out of 32-bit range
  std::int64_t AsInt64() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  // Empty and null give the empty text.
  std::string AsString() const;
  // The elements of an array; EVariantError for any other value.
  const std::vector<TVariant>& Elements() const;

  // Same type and value (arrays element by element).
  bool operator==(const TVariant& other) const = default;

 private:
  TVariant(TVarType type, std::variant<std::monostate, bool, std::int64_t, double, std::string,
                                       std::vector<TVariant>> value)
      : type_(type), value_(std::move(value)) {}
  [[noreturn]] void ConversionError(const char* target) const;

  TVarType type_ = varEmpty;
  // Integers and currency (ten-thousandths) in the int64, floats and dates in the double.
  std::variant<std::monostate, bool, std::int64_t, double, std::string, std::vector<TVariant>>
      value_;
};

// The class library's name of a type code, as conversion errors show it.
std::string VarTypeName(TVarType type);

}  // namespace classlib
