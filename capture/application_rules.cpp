/*
 * Decides whether a copy is dropped by comparing the current and previous program names with the
 * exclude lines first and then with the only-lines, where one match keeps it.
 */
#include "capture/application_rules.h"

#include "util/kv_text.h"

namespace capture {
namespace {

std::string Entry(const std::string& line) {
  std::string entry = KV_ToLower(line);
  KV_Trim(entry);
  return entry;
}

}  // namespace

bool IsExcludedByApplicationLists(const std::string& current, const std::string& previous,
                                  const std::vector<std::string>& exclude_lines,
                                  const std::vector<std::string>& only_lines) {
  const std::string now = KV_ToLower(current);
  const std::string before = KV_ToLower(previous);
  const auto names_source = [&](const std::string& entry) {
    return entry == now || (!before.empty() && entry == before);
  };
  for (const std::string& line : exclude_lines) {
    const std::string entry = Entry(line);
    if (!entry.empty() && names_source(entry)) return true;
  }
  // Becomes true at the first line that is not blank. With the single line "a.exe", a copy from
  // "b.exe" with no previous program is excluded.
  bool only_list_in_use = false;
  for (const std::string& line : only_lines) {
    const std::string entry = Entry(line);
    if (entry.empty()) continue;
    only_list_in_use = true;
    if (names_source(entry)) return false;
  }
  return only_list_in_use;
}

}  // namespace capture
