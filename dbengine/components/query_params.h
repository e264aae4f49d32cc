// Query parameters: named values that ":name" references in SQL text stand for, and ParseSQL,
// which cuts one statement off a script and replaces each reference with a "?" marker. The
// values reach the engine as constant nodes in marker order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/field_type.h"
#include "platform/classlib/variant.h"

namespace dbe {
class TExpToken;
}

namespace dbc {

struct TLEDRAParam {
  std::string Name;
  classlib::TFieldType DataType = classlib::ftUnknown;
  classlib::TVariant Value;  // empty or null: no value
  bool Bound = false;
  bool IsNull() const { return Value.IsClear(); }
  void SetValue(classlib::TVariant value) {
    Value = std::move(value);
    Bound = !Value.IsEmpty();
  }
};

class TLEDRAParams {
 public:
  std::size_t Count() const { return items_.size(); }
  TLEDRAParam& operator[](std::size_t index) { return items_[index]; }
  const TLEDRAParam& operator[](std::size_t index) const { return items_[index]; }
  TLEDRAParam& Add(const std::string& name);
  void Clear() { items_.clear(); }
  // The first parameter of that name (letter case ignored), or null.
  TLEDRAParam* FindParam(const std::string& name);
  // "Parameter '%s' not found".
  TLEDRAParam& ParamByName(const std::string& name);
  // Values of same-named parameters of the other list.
  void AssignValues(const TLEDRAParams& other);
  // One constant node per parameter, in order; a parameter without a value of its own shares
  // the value of an earlier one of the same name.
  std::vector<std::unique_ptr<dbe::TExpToken>> ToEngine() const;

 private:
  std::vector<TLEDRAParam> items_;
};

// Where a script is read: a 1-based character position, the running line and column, and the
// line and column where the statement just read began.
struct TScriptPosition {
  std::size_t Position = 1;
  std::int32_t Line = 1;
  std::int32_t Column = 1;
  std::int32_t StatementLine = 1;
  std::int32_t StatementColumn = 1;
};

// Reads one statement from the position on and returns it with every ":name" reference made
// "?" (the ";" that ends it is dropped); params, when given, is emptied and receives one
// parameter per named reference.
std::string ParseSQL(const std::string& text, TScriptPosition& position, TLEDRAParams* params);

}  // namespace dbc
