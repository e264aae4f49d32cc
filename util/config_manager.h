// KvConfigManager: finds files by wildcard patterns in a list of folders, optionally descending
// into sub-folders, and keeps one entry per file found, in the order found. The program fills
// its preset menus from it. GUI thread only; with progress on, the message pump it calls may
// run other handlers in the middle of a scan.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/find_files.h"
#include "util/config_entry.h"
#include "util/file_search_filter.h"

// Requires: Entry derives from ConfigEntry and is constructible from (file path, display name).
template <class Entry = ConfigEntry>
class KvConfigManager {
 public:
  using ProgressCallback = std::function<void(const std::string& text)>;
  using MessagePump = std::function<void()>;

  KvConfigManager() = default;
  virtual ~KvConfigManager() = default;
  KvConfigManager(const KvConfigManager&) = delete;
  KvConfigManager& operator=(const KvConfigManager&) = delete;

  // Patterns are separated by "|"; with foldersOnly they select sub-folders instead of files.
  void setSearchPattern(const std::string& patterns, bool foldersOnly, bool recurse);
  // Folders are separated by "|"; stored with '/' and without a trailing delimiter.
  void setSearchFolder(const std::string& folders);
  void addSearchFolders(const std::string& folders);
  void clearSearchFolders();
  const std::string& getSearchFolders() const { return search_folders_; }

  // Runs the scan; without clearFirst new entries go behind the earlier ones.
  void findFiles(bool clearFirst);

  int getEntryCount() const { return static_cast<int>(entries_.size()); }
  // Requires: 0 <= index < getEntryCount().
  Entry& getEntry(int index) const { return *entries_.at(static_cast<std::size_t>(index)); }
  void removeEntry(int index);
  void clearEntries() { entries_.clear(); }
  int getFolderCount() const { return folder_count_; }

  // Makes and appends the entry of one file; nothing when the required path part is missing.
  // An empty folder means name is a full path; an empty name means folder is one.
  virtual Entry* addFoundFile(const std::string& folder, const std::string& name,
                              const os::FindData* findData);
  virtual void onFileFound(const std::string& path);
  virtual void onFolderEntered(const std::string& folder);
  virtual bool acceptFolder(const std::string& folderPath);
  // False once the scan is stopped (by the time limit); pumps messages with progress on.
  virtual bool shouldContinue();

  // Receives the progress and abort texts.
  ProgressCallback progress_callback;
  // Lets the application handle its pending window messages during a long scan.
  MessagePump process_messages;
  // Parts separated by "|"; a folder whose path holds one of them is not scanned.
  std::string excluded_folder_parts;
  // When not empty (lower case), only files whose lower-cased path holds it become entries.
  std::string required_path_part;
  bool mark_duplicates = true;
  bool keep_times = true;
  std::int32_t display_name_mode = 0;  // see KV_DisplayNameOfPath
  KvFileSearchFilter filter;
  bool report_progress = false;
  std::int32_t time_limit_ms = 0;  // 0: none
  std::int32_t minimum_age_days = -1;  // -1: none
  std::int32_t maximum_age_days = -1;  // -1: none
  // Skip sub-folders named exactly Junk, JUNK, junk, Old, OLD, old or Disabled.
  bool skip_aside_folders = true;

 protected:
  // Scans every folder of the "|"-separated list; returns the number of entries added. A list
  // element that names an existing file becomes one entry and ends the list.
  int RecursiveFileFinder(const std::string& folders, const std::string& patterns,
                          const KvFileSearchFilter& searchFilter, bool recurse, bool foldersOnly,
                          const std::vector<std::string>& excludedParts,
                          os::WindowsFileTime newest, os::WindowsFileTime oldest,
                          bool skipAside);

 private:
  struct ScanSettings;

  // One folder of the list, or a sub-folder found by the walk (whose name may hold "|" on this
  // platform, so it is never split). Sets `ended` when the caller is to stop its list.
  int ScanFolder(std::string folder, const ScanSettings& settings, bool* ended);
  int ScanSubFolder(const std::string& folder, const ScanSettings& settings);
  bool AskContinue();
  void ReportProgress() const;

  std::vector<std::unique_ptr<Entry>> entries_;
  std::string patterns_;
  std::string search_folders_;
  bool folders_only_ = false;
  bool recurse_ = false;
  std::int32_t folder_count_ = 0;
  std::string current_folder_;
  bool stopped_ = false;
  bool last_answer_ = true;
  std::uint32_t last_progress_ms_ = 0;
  std::uint32_t start_ms_ = 0;
};

using KvConfigEntryManager = KvConfigManager<ConfigEntry>;

extern template class KvConfigManager<ConfigEntry>;
