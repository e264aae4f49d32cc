// The sets of data types and subtypes that the verifier's checks name.
#pragma once

#include "dbengine/core/values/field_data_type.h"
#include "dbengine/sql/type_set.h"

namespace dbe::verifier_sets {

// Every type and subtype a value can be stored as.
inline constexpr TTypeSet kStorableTypes = TTypeSet::Range(1, 12) | TTypeSet{15, 18};
inline constexpr TTypeSet kStorableSubTypes{0, 21, 22, 26, 29, 31, 50};
inline constexpr TTypeSet kNumericTypes{5, 6, 7, 8, 12, 18};
inline constexpr TTypeSet kNumericSubTypes{0, 21, 29};
inline constexpr TTypeSet kIntegerTypes{5, 6, 12, 18};
inline constexpr TTypeSet kIntegerSubTypes{0, 29};
inline constexpr TTypeSet kDateTimeTypes{2, 10, 11};
inline constexpr TTypeSet kNoSubType{0};
// A string that is not of wide characters.
inline constexpr TTypeSet kStringTypes{1};
inline constexpr TTypeSet kStringSubTypes{0, 31, 50};
// A string or a BLOB that holds text or any bytes.
inline constexpr TTypeSet kTextTypes{1, 3};
inline constexpr TTypeSet kTextSubTypes{0, 22, 31, 50};
inline constexpr TTypeSet kBooleanTypes{4};
// What compares with or is assigned to a boolean.
inline constexpr TTypeSet kBooleanLikeTypes{4, 5, 6, 12, 18};
// What compares with or is assigned to an integer.
inline constexpr TTypeSet kIntegerLikeTypes{4, 5, 6, 7, 8, 12, 18};
inline constexpr TTypeSet kBinaryTypes{9, 15};

}  // namespace dbe::verifier_sets
