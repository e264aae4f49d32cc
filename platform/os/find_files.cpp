/*
 * FindFiles lists a folder, keeps the names that match the mask, adds times from a separate status
 * query for each, and sorts at the end. An unreadable folder and one without matches both give an
 * empty result.
 */
#include "find_files.h"

#include <algorithm>
#include <chrono>

#include "code_page.h"
#include "file_mask.h"

namespace os {
namespace {

// From 1601-01-01 to 1970-01-01 in 100-nanosecond units.
constexpr std::int64_t kUnixEpochAsWindowsFileTime = 116444736000000000;

std::string Folded(const std::string& name) {
  std::string folded = name;
  // The cast keeps bytes above 0x7F from turning negative where char is signed.
  for (char& c : folded) c = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(c)));
  return folded;
}

// Letter case decides only between names that are otherwise equal.
bool NameLess(const std::string& a, const std::string& b) {
  const std::string folded_a = Folded(a);
  const std::string folded_b = Folded(b);
  // The raw comparison breaks ties, so "README" comes before "readme" on every run although
  // std::sort is not stable.
  return folded_a != folded_b ? folded_a < folded_b : a < b;
}

}  // namespace

WindowsFileTime ToWindowsFileTime(FileTime moment) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  // One second past the start of 1970 gives 116444736000000000 + 10000000.
  const std::int64_t ticks =
      std::chrono::duration_cast<Ticks>(moment.time_since_epoch()).count() +
      kUnixEpochAsWindowsFileTime;
  return ticks < 0 ? 0 : static_cast<WindowsFileTime>(ticks);
}

std::vector<FindData> FindFiles(const std::string& folder, const std::string& pattern) {
  std::vector<FindData> found;
  const auto entries = ListDirectory(folder);
  if (!entries) return found;
  for (const DirectoryEntry& entry : *entries) {
    if (!MatchesFileMask(entry.name, pattern)) continue;
    FindData data;
    data.name = entry.name;
    data.is_directory = entry.is_directory;
    // A dangling link has no status to read; it stays in the list with both times 0.
    if (const auto status = QueryFile(folder + "/" + entry.name)) {
      data.creation_time = ToWindowsFileTime(status->created);
      data.last_write_time = ToWindowsFileTime(status->modified);
    }
    found.push_back(std::move(data));
  }
  std::sort(found.begin(), found.end(),
            [](const FindData& a, const FindData& b) { return NameLess(a.name, b.name); });
  return found;
}

}  // namespace os
