/*
 * Splits arbitrary bytes into arguments and checks the pieces against the source text, by total
 * size and by leftover blanks.
 */
#include "windows_arguments_fuzz.h"

#include <string_view>

#include "util/kv_windows_arguments.h"

namespace util::testing {

bool FuzzWindowsArgumentsOnce(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t total = 0;
  for (const std::string& argument : KV_SplitWindowsArguments(text)) total += argument.size();
  // Splitting may only drop bytes: "ab c" gives 2 + 1 = 3 out of 4.
  if (total > size) return false;
  // Without quotes every blank separates: no argument keeps one.
  if (text.find('"') == std::string_view::npos) {
    for (const std::string& argument : KV_SplitWindowsArguments(text)) {
      if (argument.find_first_of(" \t") != std::string::npos || argument.empty()) return false;
    }
  }
  return true;
}

}  // namespace util::testing
