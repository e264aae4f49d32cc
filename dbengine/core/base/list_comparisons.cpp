/*
 * Reduces names, offsets, numbers and characters to three-way results, sending plain values
 * through one shared template and caseless or locale-dependent text through the text helpers.
 */
#include "dbengine/core/base/list_comparisons.h"

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"

namespace dbe {
namespace {

// Compares instead of subtracting, since the difference of two distant integers could overflow.
// For 3 and 5 it gives 0 - 1 = -1.
template <typename T>
int Order(T a, T b) {
  return (a > b) - (a < b);
}

}  // namespace

int CompareFileEntryName(std::string_view entry_name, std::string_view name) {
  return CompareIgnoreCase(TrimmedBlanks(entry_name), TrimmedBlanks(name));
}

int CompareDiskEntryName(std::string_view entry_name, std::string_view name) {
  return Order(TrimmedBlanks(entry_name), TrimmedBlanks(name));
}

int CompareRegionStart(std::int64_t region_start, std::int64_t offset) {
  return Order(region_start, offset);
}

int CompareBufferNumber(std::int32_t buffer_number, std::int32_t number) {
  return Order(buffer_number, number);
}

int CompareIntegers(std::int32_t a, std::int32_t b) { return Order(a, b); }

int CompareTableEntryName(std::string_view entry_name, std::string_view name) {
  return CompareIgnoreCase(TrimmedBlanks(entry_name), TrimmedBlanks(name));
}

int CompareTableLockOrder(std::optional<std::int32_t> lock_number1,
                          std::optional<std::int32_t> lock_number2) {
  if (!lock_number1 || !lock_number2) {
    // At least one number is missing, so only presence is compared: missing against 7 gives -1,
    // and two missing ones are equal.
    return Order(lock_number1.has_value(), lock_number2.has_value());
  }
  return Order(*lock_number1, *lock_number2);
}

int CompareSortChars(std::uint32_t locale, char c1, char c2) {
  return CompareLocaleChar(locale, c1, c2);
}

}  // namespace dbe
