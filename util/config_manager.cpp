/*
 * Scans a list of folders for files, or for folders, that match a set of patterns and keeps an
 * entry for each accepted path. findFiles resets the scan's state and starts RecursiveFileFinder
 * once per search folder; below it ScanFolder and ScanSubFolder call each other down the tree.
 * Matches go through addFoundFile, which builds the entry. AskContinue is asked between the steps,
 * so a stop or the time limit ends the scan early and keeps what was found.
 */
#include "config_manager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/os/clock.h"
#include "util/display_name_of_path.h"
#include "util/kv_existence.h"
#include "util/kv_paths.h"
#include "util/kv_split.h"
#include "util/kv_text.h"
#include "util/kv_trailing_delimiter.h"
#include "util/path_delimiter.h"

namespace {

constexpr char kListSeparator = '|';
// File time counts in 100-nanosecond units: 86,400 seconds times 10,000,000.
constexpr std::int64_t kFileTimeUnitsPerDay = 864000000000;
// Milliseconds between two progress reports (and message pumps).
constexpr std::uint32_t kProgressIntervalMs = 200;

// Folders that hold set-aside presets. Matched exactly: a folder named "disabled" is scanned.
constexpr std::array<std::string_view, 7> kAsideFolderNames = {"Junk", "JUNK", "junk", "Old",
                                                               "OLD",  "old",  "Disabled"};

bool IsAsideFolder(const std::string& name) {
  return std::find(kAsideFolderNames.begin(), kAsideFolderNames.end(), name) !=
         kAsideFolderNames.end();
}

// The non-empty pieces of a "|"-separated list (quotes protect a "|").
std::vector<std::string> SplitList(std::string list) {
  std::vector<std::string> pieces;
  std::string piece;
  while (KV_SplitAtChar(list, piece, kListSeparator)) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces;
}

// now - days, as a file-time bound; 0 (open) when no age is set. A bound before the start of
// file time stays a closed bound at the earliest time.
os::WindowsFileTime AgeBound(os::WindowsFileTime now, std::int32_t days) {
  // -1 means that no age is set, so it cannot be used as an age of minus one day.
  if (days == -1) return 0;
  // Beyond ten million days either way every file is inside or outside the bound anyway.
  const std::int64_t clamped_days = std::clamp<std::int64_t>(days, -10000000, 10000000);
  // Signed, so that a large age can go below zero and be caught below. The clamp keeps the product
  // within 8.64e18, under the 64-bit limit of about 9.22e18, with room left for a present-day
  // time.
  const std::int64_t bound = static_cast<std::int64_t>(now) - clamped_days * kFileTimeUnitsPerDay;
  return bound < 1 ? 1 : static_cast<os::WindowsFileTime>(bound);
}

}  // namespace

// The arguments that stay the same all the way down one scan. Several members are references to
// the caller's objects, so a ScanSettings must not outlive the RecursiveFileFinder call that
// builds it.
template <class Entry>
struct KvConfigManager<Entry>::ScanSettings {
  const std::string& patterns;
  const KvFileSearchFilter& filter;
  bool recurse;
  bool folders_only;
  const std::vector<std::string>& excluded_parts;
  os::WindowsFileTime newest;
  os::WindowsFileTime oldest;
  bool skip_aside;
};

template <class Entry>
void KvConfigManager<Entry>::setSearchPattern(const std::string& patterns, bool foldersOnly,
                                              bool recurse) {
  patterns_ = patterns;
  folders_only_ = foldersOnly;
  recurse_ = recurse;
}

template <class Entry>
void KvConfigManager<Entry>::setSearchFolder(const std::string& folders) {
  clearSearchFolders();
  addSearchFolders(folders);
}

template <class Entry>
void KvConfigManager<Entry>::addSearchFolders(const std::string& folders) {
  for (std::string folder : SplitList(folders)) {
    // Normalised before the comparison, so that a folder already listed is recognised when it is
    // written with other separators.
    KV_NormalizePathSeparators(folder);
    if (KV_PathInList(search_folders_, folder)) continue;
    if (!search_folders_.empty()) search_folders_ += kListSeparator;
    search_folders_ += folder;
  }
}

template <class Entry>
void KvConfigManager<Entry>::clearSearchFolders() {
  search_folders_.clear();
}

// The index must lie within the entries; it is not checked. Erasing destroys the entry, so
// pointers to it become invalid, and later entries move down by one.
template <class Entry>
void KvConfigManager<Entry>::removeEntry(int index) {
  entries_.erase(entries_.begin() + index);
}

// With clearFirst false the new entries are added after the old ones, and the duplicate check
// looks at both.
template <class Entry>
void KvConfigManager<Entry>::findFiles(bool clearFirst) {
  if (clearFirst) clearEntries();
  folder_count_ = 0;
  const std::vector<std::string> excluded = SplitList(excluded_folder_parts);
  const os::WindowsFileTime now = os::ToWindowsFileTime(os::Now());
  // The ages change sides as they become times: a minimum age of 2 days gives the newest write
  // time, a maximum age of 30 days the oldest.
  const os::WindowsFileTime newest = AgeBound(now, minimum_age_days);
  const os::WindowsFileTime oldest = AgeBound(now, maximum_age_days);
  // These must be reset before the first AskContinue: a leftover stop would end the new scan at
  // once, and the time limit counts from start_ms_ over all folders together.
  stopped_ = false;
  last_answer_ = true;
  start_ms_ = os::TickCountMs();
  for (const std::string& folder : SplitList(search_folders_)) {
    // Display names are worked out relative to this root, which is why the folders are passed on
    // one by one and not as a list.
    current_folder_ = folder;
    RecursiveFileFinder(folder, patterns_, filter, recurse_, folders_only_, excluded, newest,
                        oldest, skip_aside_folders);
  }
}

template <class Entry>
int KvConfigManager<Entry>::RecursiveFileFinder(
    const std::string& folders, const std::string& patterns,
    const KvFileSearchFilter& searchFilter, bool recurse, bool foldersOnly,
    const std::vector<std::string>& excludedParts, os::WindowsFileTime newest,
    os::WindowsFileTime oldest, bool skipAside) {
  if (!AskContinue()) return 0;
  const ScanSettings settings{patterns, searchFilter, recurse, foldersOnly,
                              excludedParts, newest, oldest, skipAside};
  int count = 0;
  for (const std::string& folder : SplitList(folders)) {
    bool ended = false;
    count += ScanFolder(folder, settings, &ended);
    // Set when the scan was stopped, but also when the listed path was itself a file; either way
    // the remaining folders of this list are skipped.
    if (ended) break;
  }
  return count;
}

// Passes the folder on whole and not through SplitList, so a "|" in a real folder name does not
// cut it. The ended flag is dropped here because the parent's loop asks AskContinue itself.
template <class Entry>
int KvConfigManager<Entry>::ScanSubFolder(const std::string& folder,
                                          const ScanSettings& settings) {
  if (!AskContinue()) return 0;
  bool ended = false;
  return ScanFolder(folder, settings, &ended);
}

template <class Entry>
int KvConfigManager<Entry>::ScanFolder(std::string folder, const ScanSettings& settings,
                                       bool* ended) {
  if (util::ContainsAnyPart(folder, settings.excluded_parts)) return 0;
  KV_RemoveTrailingSlash(folder);
  // A path that names a file is added directly. Patterns, filter and age bounds do not apply to
  // it, and without find data it gets no write time.
  if (KV_FileExists(folder.c_str())) {
    addFoundFile("", folder, nullptr);
    *ended = true;
    return 1;
  }
  onFolderEntered(folder);
  int count = 0;
  for (const std::string& pattern : SplitList(settings.patterns)) {
    for (const os::FindData& found : os::FindFiles(folder, pattern)) {
      if (!AskContinue()) break;
      // Keeps only folders when folders_only is set and only files when it is not.
      if (found.is_directory != settings.folders_only) continue;
      if (!settings.filter.matches(found)) continue;
      if (!KV_FindDataWriteTimeInRange(found, settings.newest, settings.oldest)) continue;
      addFoundFile(folder, found.name, &found);
      ++count;
    }
  }
  // Subfolders need a listing of their own, because a pattern such as "*.txt" would hide folders
  // with other names. A folder's own matches therefore come before those of its subfolders.
  for (const os::FindData& found : os::FindFiles(folder, "*.*")) {
    if (!AskContinue()) break;
    if (!found.is_directory || !settings.recurse) continue;
    if (settings.skip_aside && IsAsideFolder(found.name)) continue;
    const std::string sub_folder = folder + util::kPathDelimiter + found.name;
    if (!acceptFolder(sub_folder)) continue;
    count += ScanSubFolder(sub_folder, settings);
  }
  if (!last_answer_) *ended = true;
  return count;
}

template <class Entry>
Entry* KvConfigManager<Entry>::addFoundFile(const std::string& folder, const std::string& name,
                                            const os::FindData* findData) {
  // Either half may be empty; ScanFolder passes a directly named file as the name with no folder.
  const std::string path = folder.empty() ? name
                           : name.empty() ? folder
                                          : folder + util::kPathDelimiter + name;
  // Only the path is lower-cased, so required_path_part must already be in lower case to match.
  if (!required_path_part.empty() &&
      KV_ToLower(path).find(required_path_part) == std::string::npos) {
    return nullptr;
  }
  onFileFound(path);
  auto entry = std::make_unique<Entry>(
      path, KV_DisplayNameOfPath(path, current_folder_, display_name_mode));
  if (mark_duplicates) {
    const std::string display_name = entry->getDisplayName();
    // Looks at earlier entries only, so the first of several equal names stays unmarked. The
    // search is linear and its cost grows with each entry.
    const bool seen = std::any_of(entries_.begin(), entries_.end(), [&](const auto& earlier) {
      return earlier->getDisplayName() == display_name;
    });
    entry->setDuplicateName(seen);
  }
  if (keep_times && findData != nullptr) entry->setLastWriteTime(findData->last_write_time);
  entries_.push_back(std::move(entry));
  // entries_ owns the entry. The pointer survives growth of the vector, since only the owning
  // pointers move, but not the entry's removal.
  return entries_.back().get();
}

template <class Entry>
void KvConfigManager<Entry>::onFileFound(const std::string& /*path*/) {}

template <class Entry>
void KvConfigManager<Entry>::onFolderEntered(const std::string& /*folder*/) {
  ++folder_count_;
}

template <class Entry>
bool KvConfigManager<Entry>::acceptFolder(const std::string& /*folderPath*/) {
  return true;
}

template <class Entry>
bool KvConfigManager<Entry>::AskContinue() {
  // Remembered so that ScanFolder can report a stop to its caller without asking again, which
  // could pump messages once more.
  last_answer_ = shouldContinue();
  return last_answer_;
}

template <class Entry>
bool KvConfigManager<Entry>::shouldContinue() {
  if (stopped_) return false;
  // A time_limit_ms below 1 means no limit. Across a wrap, a start of 4294967290 and a present
  // count of 10 still give 16 ms.
  const std::uint32_t now_ms = os::TickCountMs();
  // Tick counts wrap; their unsigned difference stays right.
  if (time_limit_ms >= 1 && now_ms - start_ms_ > static_cast<std::uint32_t>(time_limit_ms)) {
    // Set before the report, because ReportProgress chooses its "Aborting" wording by this flag.
    stopped_ = true;
    ReportProgress();
    return false;
  }
  if (!report_progress) return true;
  // Zero means that no interval has begun: the first call only starts one. If that is at 1000, the
  // first report comes with a call at 1201 or later.
  if (last_progress_ms_ == 0) {
    last_progress_ms_ = now_ms;
  } else if (now_ms - last_progress_ms_ > kProgressIntervalMs) {
    if (process_messages) process_messages();
    last_progress_ms_ = now_ms;
    ReportProgress();
  }
  // Read again because the callbacks above run outside code, which may have stopped the scan in
  // the meantime.
  return !stopped_;
}

template <class Entry>
void KvConfigManager<Entry>::ReportProgress() const {
  if (!progress_callback) return;
  const std::string found = std::to_string(entries_.size());
  const std::string folders = std::to_string(folder_count_);
  if (stopped_) {
    progress_callback(recurse_ ? "Aborting recursive scan.. Stopping after finding " + found +
                                     " files and searching " + folders + " folders."
                               : "Aborting scan.. Stopping after finding " + found + " files.");
  } else {
    progress_callback(recurse_ ? "Recursively scanning.. So far, found " + found +
                                     " files (searched " + folders + " folders)."
                               : "Scanning.. So far, found " + found + " files.");
  }
}

// The member bodies live in this source file, so another entry type needs its own instantiation
// here or its users will not link.
template class KvConfigManager<ConfigEntry>;
