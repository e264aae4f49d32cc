/*
 * Ranks the files of one folder that match a mask by creation time, either to delete the oldest or
 * to return their names in order. Both public functions list the folder, filter by name and then
 * query each remaining entry. Nothing is remembered between calls or between deletion rounds.
 */
#include "kv_file_rotation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/os/file_mask.h"
#include "platform/os/files.h"
#include "util/kv_trailing_delimiter.h"

namespace {

struct MatchingFiles {
  int count = 0;
  std::string oldest;  // its name, without the folder
};

// No value means the folder could not be listed; a count of 0 means it was listed and nothing
// matched.
std::optional<MatchingFiles> ListMatchingFiles(const std::string& folder_prefix,
                                               const std::string& mask) {
  const auto entries = os::ListDirectory(folder_prefix);
  if (!entries) return std::nullopt;
  MatchingFiles found;
  std::optional<os::FileTime> oldest_time;
  for (const auto& entry : *entries) {
    if (entry.is_directory || !os::MatchesFileMask(entry.name, mask)) continue;
    const auto status = os::QueryFile(folder_prefix + entry.name);
    // A file that cannot be queried, for instance because it vanished after the listing, is
    // neither counted nor a candidate for deletion.
    if (!status || status->is_directory) continue;
    ++found.count;
    // Of equal times the file listed first stays the oldest.
    if (!oldest_time || status->created < *oldest_time) {
      oldest_time = status->created;
      found.oldest = entry.name;
    }
  }
  return found;
}

}  // namespace

void Kvb_DeleteOldestFiles(const std::string& folder, const std::string& mask, int keep) {
  // An empty folder names no folder (not the root).
  if (folder.empty()) return;
  std::string prefix = folder;
  // File names are appended straight to this prefix, so it has to end in a delimiter.
  KV_AddTrailingBackslash(prefix);
  for (;;) {
    // A fresh listing each round: the folder may change meanwhile.
    const auto files = ListMatchingFiles(prefix, mask);
    // With 5 matches and keep 3, two rounds delete and the third returns here. The test for 0
    // matters when keep is negative: without it an empty `oldest` would hand the bare folder
    // prefix to os::DeleteFile.
    if (!files || files->count == 0 || files->count <= keep) return;
    if (!os::DeleteFile(prefix + files->oldest)) return;
  }
}

std::vector<std::string> Kvb_MatchingFilesOldestFirst(const std::string& folder,
                                                      const std::string& mask) {
  if (folder.empty()) return {};
  std::string prefix = folder;
  KV_AddTrailingBackslash(prefix);
  const auto entries = os::ListDirectory(prefix);
  if (!entries) return {};
  std::vector<std::pair<os::FileTime, std::string>> files;
  for (const auto& entry : *entries) {
    if (entry.is_directory || !os::MatchesFileMask(entry.name, mask)) continue;
    const auto status = os::QueryFile(prefix + entry.name);
    if (!status || status->is_directory) continue;
    files.emplace_back(status->created, entry.name);
  }
  // The comparison sees only the time, so it takes a stable sort to leave equal times in listing
  // order.
  std::stable_sort(files.begin(), files.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (auto& file : files) names.push_back(std::move(file.second));
  return names;
}
