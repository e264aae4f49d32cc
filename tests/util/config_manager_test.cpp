/*
 * Builds small folder trees and checks which files the entry manager lists, in which order and
 * under which display names. Patterns, folders and limits are set first, then findFiles runs, and
 * the entries are read back by index. Passing true to findFiles starts a fresh list, while false
 * adds to the existing one; settings stay in force between scans. One test replaces the clock to
 * make progress reports and the time limit predictable.
 */
#include "util/config_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

// The parts of an entry that the tests compare, so a whole scan can be checked against one
// expected list, order included.
struct Found {
  std::string display_name;
  std::string relative_path;
  bool duplicate;
  bool operator==(const Found&) const = default;
};

// Lets GoogleTest print readable entries when two lists differ.
std::ostream& operator<<(std::ostream& out, const Found& found) {
  return out << "{" << found.display_name << ", " << found.relative_path << ", "
             << found.duplicate << "}";
}

class ConfigManagerTest : public ::testing::Test {
 protected:
  // Does not exist until MakeFiles creates it along with the first file.
  std::string Root() const { return dir_ / "PresetViews"; }

  void MakeFiles(const std::vector<std::string>& relative_paths) {
    for (const std::string& relative : relative_paths) {
      const std::string path = Root() + "/" + relative;
      // Cuts the path at its last slash to create the parent folders first. ASSERT_TRUE needs a
      // function returning void, and a failure leaves this function, not the test that called it.
      ASSERT_TRUE(os::CreateDirectories(path.substr(0, path.rfind('/'))));
      WriteFileBytes(path, "x");
    }
  }

  std::vector<Found> Entries(const KvConfigEntryManager& manager) const {
    std::vector<Found> found;
    for (int i = 0; i < manager.getEntryCount(); ++i) {
      const ConfigEntry& entry = manager.getEntry(i);
      std::string path = entry.getFilePath();
      // Removes the temporary folder from the path, so expected lists can say "Work/a.preset". A
      // path outside the root stays whole.
      if (path.starts_with(Root() + "/")) path = path.substr(Root().size() + 1);
      found.push_back({entry.getDisplayName(), path, entry.isDuplicateName()});
    }
    return found;
  }

  TempDir dir_;
};

TEST_F(ConfigManagerTest, FindsNestedPresetsAndSkipsOnlyTheAsideFolders) {
  // The folder names differ in case on purpose, which needs a file system that keeps Junk, JUNK
  // and junk apart. Lowercase "disabled" is not an aside folder although "Disabled" is, and
  // "Oldies" shows that the whole name has to match.
  MakeFiles({"Last.preset", "notes.txt", "Work/Small.view.preset", "Work/Deep/d.preset",
             "disabled/kept.preset", "Oldies/o.preset", "Junk/j.preset", "JUNK/j.preset",
             "junk/j.preset", "Old/o.preset", "OLD/o.preset", "old/o.preset",
             "Disabled/d.preset", "Work/old/w.preset"});
  KvConfigEntryManager manager;
  manager.setSearchPattern("*.preset", false, true);
  manager.setSearchFolder(Root());
  manager.findFiles(true);
  // Files come before the subfolders of the same folder. The display name is the path below the
  // search folder up to its first dot, so Work/Small.view.preset becomes Work/Small.
  EXPECT_EQ(Entries(manager), (std::vector<Found>{
                                  {"Last", "Last.preset", false},
                                  {"disabled/kept", "disabled/kept.preset", false},
                                  {"Oldies/o", "Oldies/o.preset", false},
                                  {"Work/Small", "Work/Small.view.preset", false},
                                  {"Work/Deep/d", "Work/Deep/d.preset", false},
                              }));
  // The root, disabled, Oldies, Work and Work/Deep; the skipped folders are not counted.
  EXPECT_EQ(manager.getFolderCount(), 5);

  manager.skip_aside_folders = false;
  manager.findFiles(true);
  // All the created files except notes.txt, which does not match the pattern.
  EXPECT_EQ(manager.getEntryCount(), 13);
}

TEST_F(ConfigManagerTest, MarksTheLaterOfTwoEqualDisplayNames) {
  // a.preset and a.old.preset both shorten to "a", but Home/a and Work/a keep their folder and
  // stay distinct. The dot in the folder v1.2 ends that display name early, at "v1".
  MakeFiles({"a.preset", "a.old.preset", "Work/a.preset", "Home/a.preset", "v1.2/x.preset"});
  KvConfigEntryManager manager;
  manager.setSearchPattern("*.preset", false, true);
  manager.setSearchFolder(Root() + "/");
  manager.findFiles(true);
  EXPECT_EQ(Entries(manager), (std::vector<Found>{
                                  {"a", "a.old.preset", false},
                                  {"a", "a.preset", true},
                                  {"Home/a", "Home/a.preset", false},
                                  {"v1", "v1.2/x.preset", false},
                                  {"Work/a", "Work/a.preset", false},
                              }));

  // Adds the same five files to the five already listed, so the names at index 5 to 9 have all
  // been seen before.
  manager.findFiles(false);
  ASSERT_EQ(manager.getEntryCount(), 10);
  for (int i = 5; i < 10; ++i) EXPECT_TRUE(manager.getEntry(i).isDuplicateName()) << i;

  manager.mark_duplicates = false;
  manager.findFiles(true);
  EXPECT_FALSE(manager.getEntry(1).isDuplicateName());
  // Later entries move down by one, so a.preset goes from index 1 to 0.
  manager.removeEntry(0);
  EXPECT_EQ(manager.getEntry(0).getFilePath(), Root() + "/a.preset");
}

// Calls RecursiveFileFinder directly, so the whole list separated by | reaches it in one string,
// which findFiles does not do.
class ListScanner : public KvConfigEntryManager {
 public:
  int Scan(const std::string& folders) {
    return RecursiveFileFinder(folders, "*.preset", filter, true, false, {}, 0, 0, true);
  }
};

TEST_F(ConfigManagerTest, FileInTheFolderListIsOneEntryAndEndsThatList) {
  MakeFiles({"one.preset", "Other/two.preset"});
  const std::string folders = Root() + "/one.preset|" + Root() + "/Other";
  ListScanner scanner;
  // The first item is a file. It becomes the single entry and Other is not scanned.
  EXPECT_EQ(scanner.Scan(folders), 1);
  // No scan has set a base folder, so the display name is the file's own name.
  EXPECT_EQ(Entries(scanner), (std::vector<Found>{{"one", "one.preset", false}}));
  EXPECT_FALSE(scanner.getEntry(0).hasLastWriteTime());

  // findFiles hands each folder of its list over on its own, so both are scanned.
  KvConfigEntryManager manager;
  manager.setSearchPattern("*.preset", false, true);
  manager.setSearchFolder(folders);
  manager.findFiles(true);
  // Each item serves as its own base folder here. Nothing of one.preset remains below itself, so
  // its display name is empty, while two.preset is named relative to Other.
  EXPECT_EQ(Entries(manager), (std::vector<Found>{{"", "one.preset", false},
                                                  {"two", "Other/two.preset", false}}));
}

TEST_F(ConfigManagerTest, SearchFoldersAreNormalizedAndKeptOnce) {
  KvConfigEntryManager manager;
  manager.addSearchFolders("C:/x/");
  // Backslashes become slashes and the trailing one goes, giving C:/X, which equals the stored
  // C:/x when case is ignored and is dropped. The empty items at the end are dropped too.
  manager.addSearchFolders("C:\\X\\|/data/b||");
  EXPECT_EQ(manager.getSearchFolders(), "C:/x|/data/b");
  manager.setSearchFolder("/y");
  EXPECT_EQ(manager.getSearchFolders(), "/y");
}

TEST_F(ConfigManagerTest, NarrowsByPatternsFoldersAndPathParts) {
  MakeFiles({"a.preset", "b.preset.format", "c.txt", "Skip/s.preset", "Keep/k.preset",
             "Keep/kk.preset.format"});
  KvConfigEntryManager manager;
  manager.setSearchPattern("*.preset|*.format", false, true);
  manager.setSearchFolder(Root());
  manager.excluded_folder_parts = "Skip";
  manager.findFiles(true);
  EXPECT_EQ(Entries(manager), (std::vector<Found>{
                                  {"a", "a.preset", false},
                                  {"b", "b.preset.format", false},
                                  {"Keep/k", "Keep/k.preset", false},
                                  {"Keep/kk", "Keep/kk.preset.format", false},
                              }));
  EXPECT_TRUE(manager.getEntry(0).hasLastWriteTime());

  // Matches the folder Keep despite the different case and leaves k and kk.
  manager.required_path_part = "/keep/";
  manager.findFiles(true);
  EXPECT_EQ(manager.getEntryCount(), 2);

  // Has to be cleared before the next scan, or Keep/k would be the sole match and the count 1.
  manager.required_path_part.clear();
  // Drops b.preset.format and Keep/kk.preset.format. The folder Skip is still excluded from
  // before, so a and Keep/k remain.
  manager.filter.exclude_parts = {"format"};
  manager.findFiles(true);
  EXPECT_EQ(manager.getEntryCount(), 2);

  // A fresh manager carries none of the exclusions, so Skip is listed again. The first flag asks
  // for folders in place of files, and "*.*" also matches names without a dot.
  KvConfigEntryManager folders;
  folders.setSearchPattern("*.*", true, false);
  folders.setSearchFolder(Root());
  folders.findFiles(true);
  EXPECT_EQ(Entries(folders), (std::vector<Found>{{"Keep", "Keep", false},
                                                  {"Skip", "Skip", false}}));
}

TEST_F(ConfigManagerTest, AgeLimitsCompareLastWriteTimes) {
  MakeFiles({"new.preset"});
  KvConfigEntryManager manager;
  manager.setSearchPattern("*.preset", false, false);
  manager.setSearchFolder(Root());
  manager.minimum_age_days = 1;  // must be at least a day old
  manager.findFiles(true);
  EXPECT_EQ(manager.getEntryCount(), 0);
  // With -1 the new file passes the lower limit again, so the second scan tests the upper limit
  // alone.
  manager.minimum_age_days = -1;
  manager.maximum_age_days = 1;
  manager.findFiles(true);
  EXPECT_EQ(manager.getEntryCount(), 1);
}

// Each tick read moves the clock on by 300 ms, so every check after the first is past the
// progress interval.
class SteppingClock final : public os::ClockSource {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::system_clock::now();
  }
  std::uint32_t TickCountMs() const override { return ticks += 300; }
  // Mutable because TickCountMs is const in the interface but has to advance; the first read
  // returns 1300.
  mutable std::uint32_t ticks = 1000;
};

TEST_F(ConfigManagerTest, ReportsProgressPumpsMessagesAndStopsAtTheTimeLimit) {
  MakeFiles({"a.preset", "b.preset", "c.preset", "Sub/d.preset", "Sub/e.preset"});
  SteppingClock clock;
  // Declared after the clock, so the override ends before the clock it refers to is destroyed.
  os::ScopedClockOverride clock_override(clock);
  std::vector<std::string> reports;
  int pumps = 0;
  KvConfigEntryManager manager;
  manager.setSearchPattern("*.preset", false, true);
  manager.setSearchFolder(Root());
  manager.progress_callback = [&](const std::string& text) { reports.push_back(text); };
  manager.process_messages = [&] { ++pumps; };
  manager.report_progress = true;
  manager.findFiles(true);
  EXPECT_EQ(manager.getEntryCount(), 5);
  ASSERT_FALSE(reports.empty());
  // Messages are pumped once for each report.
  EXPECT_EQ(pumps, static_cast<int>(reports.size()));
  // The two folders are the root and Sub.
  EXPECT_EQ(reports.back(), "Recursively scanning.. So far, found 5 files (searched 2 folders).");

  reports.clear();
  manager.time_limit_ms = 1000;  // about three checks
  manager.findFiles(true);
  EXPECT_LT(manager.getEntryCount(), 5);
  // The text is built from the actual count, because the test does not fix at which file the limit
  // strikes. The scan stops before Sub is counted.
  EXPECT_EQ(reports.back(), "Aborting recursive scan.. Stopping after finding " +
                                std::to_string(manager.getEntryCount()) +
                                " files and searching 1 folders.");

  // The time limit is still set. Without subfolders the wording changes: no "recursive" and no
  // folder count.
  manager.setSearchPattern("*.preset", false, false);
  reports.clear();
  manager.findFiles(true);
  EXPECT_EQ(reports.back(), "Aborting scan.. Stopping after finding " +
                                std::to_string(manager.getEntryCount()) + " files.");
}

}  // namespace
