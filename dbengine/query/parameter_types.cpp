/*
 * Reduces each bound marker to a type record and compares a later set with those records by
 * position, stopping at the first difference.
 */
#include "dbengine/query/parameter_types.h"

namespace dbe {

TParameterTypes::TType TParameterTypes::TypeOf(const TExpToken& marker) {
  return {marker.DataType, marker.SubType, marker.DataSize, marker.Scale, marker.IsNull};
}

TParameterTypes TParameterTypes::Of(const std::vector<TExpToken*>& markers) {
  TParameterTypes types;
  types.types_.reserve(markers.size());
  for (const TExpToken* marker : markers) types.types_.push_back(TypeOf(*marker));
  return types;
}

bool TParameterTypes::Matches(const std::vector<TExpToken*>& markers) const {
  // Equal lengths keep types_[i] in range below; a statement without markers never matches.
  if (types_.empty() || types_.size() != markers.size()) return false;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (!(types_[i] == TypeOf(*markers[i]))) return false;
  }
  return true;
}

}  // namespace dbe
