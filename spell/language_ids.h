// Windows language ids (LCIDs) that change how words are cut and suggested, and the primary
// language of French (the low byte of every French LCID).
#pragma once

#include <cstdint>

namespace spell {

inline constexpr std::int32_t kLcidCzech = 1029;
inline constexpr std::int32_t kLcidHungarian = 1038;
inline constexpr std::int32_t kLcidPolish = 1045;
inline constexpr std::int32_t kLcidRussian = 1049;
inline constexpr std::int32_t kLcidSwedish = 1053;
inline constexpr std::int32_t kPrimaryFrench = 12;

}  // namespace spell
