// TColumnFieldList: a table's fields as the verifier binds columns to them, by name without
// regard to the case of ASCII letters. A table cursor binds through its own field definitions;
// this list serves owners without a cursor (and tests), filled field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/values/field_data_type.h"
#include "dbengine/sql/exp_token.h"
#include "platform/classlib/field_type.h"

namespace dbe {

class TExpressionVerifier;

struct TColumnField {
  std::string Name;
  TFieldDataType DataType = kDataTypeUnknown;
  TFieldSubType SubType = kSubTypeNone;
  // Characters of a string, bytes of a binary value, digits of a BCD; 0 for the other types.
  std::int32_t Size = 0;
  std::uint8_t Scale = 0;
};

class TColumnFieldList {
 public:
  // Field numbers follow the order of adding, from 1.
  void Add(TColumnField field) { fields_.push_back(std::move(field)); }
  // A field of a class-library type, mapped to the engine's type and subtype.
  void Add(std::string name, classlib::TFieldType field_type, std::int32_t size = 0);

  // The 1-based number of the field of that name; 0 when there is none.
  std::int16_t FindField(std::string_view name) const;
  const std::vector<TColumnField>& Fields() const { return fields_; }

  // Binds the column node to its field as a cursor does: field number, type, subtype, value
  // size and scale, the table qualifier cleared. False for an unknown name.
  bool BindColumn(TExpToken& column) const;
  // The verifier's callback; user_data is the list.
  static bool BindColumnCallback(void* user_data, TExpToken& column);
  // Makes the verifier bind its columns to this list, which must outlive its use.
  void Install(TExpressionVerifier& verifier) const;

  // Bytes of a value of the field as the expression layer holds it: strings with their
  // terminating zero.
  static std::int32_t ValueSize(const TColumnField& field);

 private:
  std::vector<TColumnField> fields_;
};

}  // namespace dbe
