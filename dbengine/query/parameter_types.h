// The types of a statement's parameter markers, kept from the last execution whose checks
// passed: executing again with values of the same types needs no new check, as the checks read
// types, not values. The one check that reads a value (a text taken as a date or time) changes
// the marker's type, so types are kept only where the check left every marker as bound.
#pragma once

#include <cstdint>
#include <vector>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TParameterTypes {
 public:
  // Each marker's type, size, scale and NULL state.
  static TParameterTypes Of(const std::vector<TExpToken*>& markers);
  // The markers hold these types; never true for none kept.
  bool Matches(const std::vector<TExpToken*>& markers) const;
  void Clear() { types_.clear(); }

 private:
  struct TType {
    TFieldDataType DataType = kDataTypeUnknown;
    TFieldSubType SubType = kSubTypeNone;
    std::int32_t DataSize = 0;
    std::uint8_t Scale = 0;
    std::uint8_t IsNull = 0;
    bool operator==(const TType&) const = default;
  };
  static TType TypeOf(const TExpToken& marker);

  std::vector<TType> types_;
};

}  // namespace dbe
