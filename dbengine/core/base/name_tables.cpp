/*
 * Turns engine numbers into the words shown for query plans and SQL types. The plan terms are
 * array lookups through NameAt, where the number is the position, so the order of each array is
 * part of its meaning. SQLTypeName instead switches on the data type and lets the subtype refine
 * some of the results.
 */
#include "dbengine/core/base/name_tables.h"

#include <array>
#include <string_view>

namespace dbe {
namespace {

template <std::size_t N>
std::string NameAt(const std::array<std::string_view, N>& names, std::int32_t index) {
  // The negative test must come before the cast, which would turn -1 into a huge unsigned value.
  if (index < 0 || static_cast<std::size_t>(index) >= N) return {};
  return std::string(names[index]);
}

std::string Sized(std::string_view name, std::int32_t number) {
  return std::string(name) + "(" + std::to_string(number) + ")";
}

}  // namespace

std::string OptimizationLevelName(std::int32_t level) {
  static constexpr std::array<std::string_view, 3> kNames = {"UN-OPTIMIZED", "PARTIALLY-OPTIMIZED",
                                                             "OPTIMIZED"};
  return NameAt(kNames, level);
}

std::string JoinTypeName(std::int32_t join_type) {
  static constexpr std::array<std::string_view, 3> kNames = {"CARTESIAN JOIN", "INNER JOIN",
                                                             "LEFT OUTER JOIN"};
  return NameAt(kNames, join_type);
}

std::string SetOperationName(std::int32_t operation) {
  // Operation 0 has no name.
  static constexpr std::array<std::string_view, 7> kNames = {
      "", "UNION", "UNION ALL", "INTERSECT", "INTERSECT ALL", "EXCEPT", "EXCEPT ALL"};
  return NameAt(kNames, operation);
}

std::string SQLTypeName(std::int32_t data_type, std::int32_t subtype, std::int32_t size,
                        std::int32_t scale) {
  switch (data_type) {
    case 1:
      // The size includes the terminator, so a stored size of 21 is declared with length 20. A
      // subtype not tested here falls through to VARCHAR.
      if (subtype == 31) return Sized("CHAR", size - 1);
      if (subtype == 32) return Sized("WIDECHAR", size - 1);
      if (subtype == 50) return "GUID";
      return Sized("VARCHAR", size - 1);
    case 2: return "DATE";
    case 3:
      if (subtype == 22) return "MEMO";
      if (subtype == 26) return "GRAPHIC";
      return "BLOB";
    case 4: return "BOOLEAN";
    case 5: return "SMALLINT";
    case 6: return subtype == 29 ? "AUTOINC" : "INTEGER";
    case 7: return subtype == 21 ? "MONEY" : "FLOAT";
    // The first number is a fixed 0 and the size is not used: a scale of 4 gives "DECIMAL(0,4)".
    case 8: return "DECIMAL(0," + std::to_string(scale) + ")";
    // Byte fields have no terminator to take off, so the size is printed as it stands.
    case 9: return Sized("BYTES", size);
    case 10: return "TIME";
    case 11: return "TIMESTAMP";
    case 12: return "WORD";
    case 15: return Sized("VARBYTES", size);
    case 18: return "LARGEINT";
    // Numbers without a case, such as 13 and 14, end here too.
    default: return {};
  }
}

}  // namespace dbe
