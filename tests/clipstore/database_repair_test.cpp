// Verification and repair of the clip database: a clean database is optimised and the date
// stamped; a damaged table is named, backed up and repaired alone on Yes with its rows kept;
// No leaves it; the tables are open again on every path, an exception's too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clip_store_fixture.h"
#include "platform/classlib/message_loop.h"
#include "platform/classlib/exception.h"
#include "support/fixed_clock.h"

namespace clipstore {
namespace {

namespace fs = std::filesystem;

// The record count in a table's data file header (little-endian, 4 bytes).
constexpr std::streamoff kRecordCountAt = 41;

std::string ReadFileBytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void PatchRecordCount(const std::string& data_file, std::int32_t count) {
  std::fstream file(data_file, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.is_open()) << data_file;
  file.seekp(kRecordCountAt);
  const auto value = static_cast<std::uint32_t>(count);
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF),
                         static_cast<char>((value >> 24) & 0xFF)};
  file.write(bytes, 4);
}

// A host whose information messages fail, as a broken dialog layer would.
class ThrowingInformationHost : public RecordingHost {
 public:
  void ShowInformationMessage(const std::string&, const std::string&) override {
    throw classlib::Exception("no message window");
  }
};

class DatabaseRepairTest : public ClipStoreTest {
 protected:
  DatabaseRepairTest() {
    fs::create_directories(config_dir_ + "Backups");
    host_.checks["CheckBoxKeepXBackups"] = true;
    host_.numbers["acNumberEditKeepXBackups"] = 5;
  }

  // Three clips and a group, then the store closed so that its files can be damaged.
  void FillAndClose() {
    Start();
    for (const char* title : {"one", "two", "three"}) AddClip({.title = title});
    AddGroup("Mine", 1);
    store_->DatabaseShutdown();
    store_.reset();
  }
  std::string TableFile(const std::string& name) const {
    return DatabaseFolder() + "/" + name + ".dat";
  }
  // An optimisation keeps the table's previous files under the backup extension.
  bool Optimized(const std::string& name) const {
    return fs::exists(DatabaseFolder() + "/" + name + ".dbk");
  }
  std::size_t BackupCount() const {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(config_dir_ + "Backups")) {
      count += entry.path().extension() == ".bkp";
    }
    return count;
  }
  void ExpectTablesOpen() {
    EXPECT_TRUE(Store().TableClips.Active());
    EXPECT_TRUE(Store().TableGroups.Active());
  }
};

TEST_F(DatabaseRepairTest, CleanTablesAreOptimizedAndTheDateStamped) {
  FillAndClose();
  Start();
  const testing_support::FixedClock clock(testing_support::UnixMoment(1797047406));
  const os::ScopedClockOverride use_clock(clock);
  Store().DoVerifyAndRepairDatabase();
  EXPECT_EQ(host_.information,
            (std::vector<std::string>{
                "Quillvane|Verifying database integrity, please wait..",
                "Quillvane|Database was verified free of errors and was optimized."}));
  EXPECT_EQ(host_.boxes, (std::vector<std::string>{
                             "Quillvane Database is OK|Database was verified free of errors and "
                             "was optimized."}));
  EXPECT_EQ(host_.numbers["acNumberEditLastOptimizationDate"], 1797047406);
  EXPECT_TRUE(Optimized("ClipTable"));
  EXPECT_TRUE(Optimized("GroupTable"));
  EXPECT_EQ(host_.statistics_updates, 1);
  ExpectTablesOpen();
  EXPECT_EQ(Column(Store().TableClips, "Title"),
            (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(DatabaseRepairTest, ADamagedClipTableAloneIsBackedUpAndRepairedWithItsRowsKept) {
  FillAndClose();
  PatchRecordCount(TableFile("ClipTable"), 2);
  Start();
  Store().DoVerifyAndRepairDatabase();
  const std::string report = "Integrity problems found in QVN database (Clip Table).";
  ASSERT_GE(host_.information.size(), 2u);
  EXPECT_EQ(host_.information[1], "Quillvane|" + report);
  EXPECT_EQ(host_.questions,
            (std::vector<std::string>{"Quillvane Database Needs Repair|" + report +
                                      "\r\n\r\nThe database is in need of repair.\r\n\r\nBack up "
                                      "data and then repair it (RECOMMENDED)?"}));
  EXPECT_EQ(host_.information.back(), "Quillvane|QVN database table(s) repaired and optimized.");
  // Backed up first, with its box.
  EXPECT_EQ(BackupCount(), 1u);
  ASSERT_FALSE(host_.boxes.empty());
  EXPECT_TRUE(host_.boxes[0].starts_with(
      "Information|Your current database has been successfully backed up to:\r\n "));
  // Only the clip table was repaired and optimised.
  EXPECT_TRUE(Optimized("ClipTable"));
  EXPECT_FALSE(Optimized("GroupTable"));
  EXPECT_EQ(host_.numbers.count("acNumberEditLastOptimizationDate"), 0u);
  ExpectTablesOpen();
  EXPECT_EQ(Column(Store().TableClips, "Title"),
            (std::vector<std::string>{"one", "two", "three"}));
  Store().TableClips.Close();
  EXPECT_TRUE(Store().TableClips.VerifyTable());
}

TEST_F(DatabaseRepairTest, TheReportNamesEachDamagedPart) {
  const struct {
    const char* name;
    bool clips, groups;
    const char* part;
  } cases[] = {
      {"groups", false, true, "Group Table"},
      {"both", true, true, "Group Table and Clip Table"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    fs::remove_all(DatabaseFolder());
    fs::create_directories(DatabaseFolder());
    host_.information.clear();
    host_.questions.clear();
    host_.answer_yes = false;
    FillAndClose();
    if (row.clips) PatchRecordCount(TableFile("ClipTable"), 1);
    if (row.groups) PatchRecordCount(TableFile("GroupTable"), 1);
    Start();
    Store().DoVerifyAndRepairDatabase();
    ASSERT_GE(host_.information.size(), 2u);
    EXPECT_EQ(host_.information[1],
              std::string("Quillvane|Integrity problems found in QVN database (") + row.part +
                  ").");
    // No: no backup, no repair, and the tables are open again.
    EXPECT_EQ(host_.questions.size(), 1u);
    EXPECT_EQ(BackupCount(), 0u);
    EXPECT_FALSE(Optimized("ClipTable"));
    EXPECT_FALSE(Optimized("GroupTable"));
    EXPECT_EQ(host_.information.size(), 2u);
    ExpectTablesOpen();
    store_->DatabaseShutdown();
    store_.reset();
  }
}

TEST_F(DatabaseRepairTest, AFailingBackupStillLetsTheRepairRun) {
  FillAndClose();
  PatchRecordCount(TableFile("ClipTable"), 2);
  fs::remove_all(config_dir_ + "Backups");
  Start();
  Store().DoVerifyAndRepairDatabase();
  EXPECT_EQ(host_.boxes, (std::vector<std::string>{
                             "Error..|Database Backup failed - the .Backups directory does not "
                             "exist; please fix on options page or reinstall."}));
  EXPECT_TRUE(Optimized("ClipTable"));
  EXPECT_EQ(host_.information.back(), "Quillvane|QVN database table(s) repaired and optimized.");
  ExpectTablesOpen();
}

// The start finds a damaged table: one question, no error box; while it is not repaired no
// backup is written in the background and none is rotated away, so the good ones stay. Yes
// repairs it, and the next backup rotates again.
TEST_F(DatabaseRepairTest, ADamagedTableAtStartAsksOnceAndLosesNoGoodBackup) {
  FillAndClose();
  PatchRecordCount(TableFile("ClipTable"), 2);
  for (int i = 0; i < 7; ++i) {
    std::ofstream(config_dir_ + "Backups/QvnDbBackup_good_" + std::to_string(i) + ".bkp")
        << "good";
  }
  host_.answer_yes = false;
  Store().OpenAtStart(config_dir_);
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_TRUE(host_.boxes.empty()) << host_.boxes.front();
  EXPECT_TRUE(Store().DamageFound());
  ExpectTablesOpen();
  classlib::MessageLoop loop;
  EXPECT_FALSE(Store().StartBackupMove(loop));
  Store().RotateBackups();
  EXPECT_EQ(BackupCount(), 7u);

  host_.answer_yes = true;
  Store().DoVerifyAndRepairDatabase();
  EXPECT_FALSE(Store().DamageFound());
  // The backup before the repair is kept beside the others.
  EXPECT_EQ(BackupCount(), 8u);
  Store().RotateBackups();
  EXPECT_EQ(BackupCount(), 5u);
}

// A start after a clean close reads the tables through for damage only when their files changed
// since: damage that left a file's size and write time as they were goes unread, until a start
// finds no record of a clean close, as after a crash.
TEST_F(DatabaseRepairTest, AStartReadsTheTablesThroughOnlyWhenTheirFilesChangedSinceTheClose) {
  FillAndClose();
  const std::string data_file = TableFile("ClipTable");
  const fs::file_time_type written = fs::last_write_time(data_file);
  PatchRecordCount(data_file, 2);
  fs::last_write_time(data_file, written);
  Store().OpenAtStart(config_dir_);
  EXPECT_TRUE(host_.questions.empty()) << "the tables were read through";
  store_.reset();  // ended without its close
  host_.answer_yes = false;
  Store().OpenAtStart(config_dir_);
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_TRUE(Store().DamageFound());
}

// A table the engine cannot open at start (its BLOB file's signature garbled) is asked about
// once, without the engine's error box, and a repair leaves both tables open and sound.
TEST_F(DatabaseRepairTest, ATableThatWillNotOpenAtStartIsAskedAboutAndRepaired) {
  FillAndClose();
  {
    std::fstream blobs(DatabaseFolder() + "/ClipTable.blb",
                       std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(blobs.is_open());
    blobs.seekp(9);
    blobs.write("garbled signature", 16);
  }
  host_.answer_yes = true;
  Store().OpenAtStart(config_dir_);
  EXPECT_EQ(host_.questions.size(), 1u);
  for (const std::string& error : host_.errors) {
    EXPECT_FALSE(error.ends_with("[shown]")) << error;
  }
  EXPECT_FALSE(Store().DamageFound());
  ExpectTablesOpen();
  EXPECT_EQ(Column(Store().TableClips, "Title"),
            (std::vector<std::string>{"one", "two", "three"}));
}

// Damage to the clip table's data file, as a disk fault leaves it: the start asks, the repair
// keeps every clip whose record the damage left readable and the table's whole definition, and
// the repaired table verifies and opens with every field.
TEST_F(DatabaseRepairTest, ADamagedDataFileIsRepairedKeepingItsDefinitionAndReadableClips) {
  const struct {
    const char* name;
    double from;  // where the damage starts, as a share of the file's size
    std::size_t bytes;
    bool zeroed;  // else garbled
    std::size_t lost_at_most;
    // Whether the table cannot be read and is rebuilt from copies of its files set aside, which
    // a second box says.
    bool rebuilt;
  } cases[] = {
      {"garbled middle", 0.5, 512, false, 2, false},
      {"garbled late in the file", 0.8, 512, false, 2, false},
      {"last KiB zeroed", -1.0, 1024, true, 3, false},
      // The table's header: its records are all still there to read.
      {"garbled header", 0.0, 2048, false, 0, true},
      // Nothing left to read: the rebuilt table is empty, and opens.
      {"garbled from header to end", 0.0, std::size_t{1} << 30, false, 8, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    fs::remove_all(DatabaseFolder());
    fs::create_directories(DatabaseFolder());
    host_.answer_yes = true;
    host_.questions.clear();
    host_.boxes.clear();
    Start();
    std::vector<std::string> titles;
    for (int i = 0; i < 8; ++i) {
      titles.push_back("clip " + std::to_string(i));
      AddClip({.title = titles.back(), .file_list = "/tmp/file" + std::to_string(i)});
    }
    store_->DatabaseShutdown();
    store_.reset();
    const std::string path = TableFile("ClipTable");
    const std::size_t size = fs::file_size(path);
    std::size_t from = static_cast<std::size_t>(static_cast<double>(size) * row.from);
    if (row.from < 0) from = size - row.bytes;
    {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(from));
      std::uint32_t seed = 4242u;
      for (std::size_t i = 0; i < std::min(row.bytes, size - from); ++i) {
        seed = seed * 1103515245u + 12345u;
        file.put(row.zeroed ? '\0' : static_cast<char>(seed >> 16));
      }
    }
    Store().OpenAtStart(config_dir_);
    EXPECT_EQ(host_.questions.size(), 1u) << "the damage was not noticed";
    // The box of what the repair lost comes last, when it lost anything.
    std::vector<std::string> boxes = host_.boxes;
    std::string losses_box;
    if (!boxes.empty() && boxes.back().starts_with("Quillvane Database Repaired|")) {
      losses_box = boxes.back();
      boxes.pop_back();
    }
    // The backup before the repair keeps the damaged data, in a backup file or as the files.
    ASSERT_EQ(boxes.size(), row.rebuilt ? 2u : 1u);
    EXPECT_TRUE(boxes[0].starts_with("Information|")) << boxes[0];
    if (row.rebuilt) {
      EXPECT_TRUE(boxes[1].starts_with("Information|QVN database table(s) repaired: the "
                                       "damaged table (Clip Table) was rebuilt"))
          << boxes[1];
      for (const std::string& error : host_.errors) {
        EXPECT_EQ(error.find("could not mend"), std::string::npos) << error;
      }
    }
    EXPECT_FALSE(Store().DamageFound());
    ExpectTablesOpen();
    for (const FieldSpec& field : ClipTableFields()) {
      EXPECT_NE(Store().TableClips.FindField(field.name), nullptr) << field.name;
    }
    std::size_t kept = 0;
    for (const std::string& title : Column(Store().TableClips, "Title")) {
      EXPECT_FALSE(title.empty()) << "a blank row";
      kept += std::find(titles.begin(), titles.end(), title) != titles.end();
    }
    EXPECT_GE(kept + row.lost_at_most, titles.size());
    const std::size_t rows = Column(Store().TableClips, "Title").size();
    if (!row.rebuilt && rows < titles.size()) {
      EXPECT_NE(losses_box.find(std::to_string(titles.size() - rows) + " clip"),
                std::string::npos)
          << "no box says the clips the repair removed: " << losses_box;
    }
    store_->DatabaseShutdown();
    store_.reset();
    Start();
    EXPECT_TRUE(Store().TableClips.Active()) << "the repaired table does not open";
    store_->DatabaseShutdown();
    store_.reset();
  }
}

// A data file the rebuild cannot read either (the fields it knows do not lay out its records):
// the table's files stay set aside, a new empty table is made, and the box says where they went.
TEST_F(DatabaseRepairTest, ATableTheRebuildCannotReadIsMadeAnewWithItsFilesSetAside) {
  Start();
  for (int i = 0; i < 4; ++i) AddClip({.title = "clip " + std::to_string(i)});
  store_->DatabaseShutdown();
  store_.reset();
  {
    std::fstream file(TableFile("ClipTable"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0);
    for (int i = 0; i < 2048; ++i) file.put(static_cast<char>(i * 37 + 11));
  }
  // Known fields one short of the table's: no record of the file is sound under their layout.
  dbc::TLEDRAFieldDefs known;
  DefineFields(known, ClipTableFields().first(ClipTableFields().size() - 1));
  Store().TableClips.SetKnownFieldDefs(known);
  host_.answer_yes = true;
  Store().OpenAtStart(config_dir_);
  const bool told = std::any_of(host_.errors.begin(), host_.errors.end(), [](const auto& error) {
    return error.find("could not mend the database (Clip Table). Its files were moved to:") !=
               std::string::npos &&
           error.find("A new, empty table was made") != std::string::npos;
  });
  EXPECT_TRUE(told) << "no box says the table was made anew";
  ExpectTablesOpen();
  EXPECT_TRUE(Column(Store().TableClips, "Title").empty());
  bool set_aside = false;
  for (const auto& entry : fs::directory_iterator(DatabaseFolder())) {
    if (entry.path().filename().string().starts_with("Unmended_")) {
      set_aside = fs::exists(entry.path() / "ClipTable.dat");
    }
  }
  EXPECT_TRUE(set_aside) << "the damaged data file is not kept";
}

// A data file deleted from outside: the table is made anew and says so in one box; its old
// index and BLOB files are moved aside, not overwritten by the new table's.
TEST_F(DatabaseRepairTest, AMissingDataFileIsToldAndItsOtherFilesAreKept) {
  FillAndClose();
  const std::string blobs = ReadFileBytesOf(DatabaseFolder() + "/ClipTable.blb");
  fs::remove(TableFile("ClipTable"));
  Start();
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_TRUE(host_.errors[0].starts_with("The clip table's data file (ClipTable.dat) is missing"))
      << host_.errors[0];
  EXPECT_TRUE(host_.errors[0].ends_with("[shown]"));
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(DatabaseFolder())) {
    if (entry.is_directory() && entry.path().filename().string().starts_with("Orphaned_")) {
      for (const auto& file : fs::directory_iterator(entry.path())) kept.push_back(file.path());
    }
  }
  ASSERT_EQ(kept.size(), 2u);
  for (const fs::path& file : kept) {
    if (file.extension() == ".blb") {
      EXPECT_TRUE(ReadFileBytesOf(file.string()) == blobs);
    }
  }
  ExpectTablesOpen();
  EXPECT_TRUE(Column(Store().TableClips, "Title").empty());
}

// Damage that costs clips, as a disk fault leaves it: the repair keeps of each clip's text only
// what reads whole (never bytes the clip did not hold), and the log and a box say in numbers
// how many clips were removed, emptied and cut short, as the repaired table shows them.
TEST_F(DatabaseRepairTest, ARepairSaysInNumbersWhatTheDamageTookAndKeepsNoJunk) {
  constexpr int kClips = 20;
  std::vector<std::string> texts;
  for (int i = 0; i < kClips; ++i) {
    std::string text = "clip " + std::to_string(i) + " ";
    std::uint32_t seed = 77u + static_cast<std::uint32_t>(i);
    while (text.size() < static_cast<std::size_t>(300 + 1100 * i)) {
      seed = seed * 1103515245u + 12345u;
      text += static_cast<char>('a' + (seed >> 16) % 26);
    }
    texts.push_back(text);
  }
  enum class Damage { kCutInHalf, kJunkInTheMiddle };
  const struct {
    const char* name;
    const char* file;
    Damage damage;
    // Which losses the damage must cause, so that the case tests their words.
    bool removes, empties, cuts;
  } cases[] = {
      {"data file cut", ".dat", Damage::kCutInHalf, true, false, false},
      {"BLOB file cut", ".blb", Damage::kCutInHalf, false, true, true},
      {"junk in the BLOB file", ".blb", Damage::kJunkInTheMiddle, false, false, true},
      // Junk from inside one block into the next one's header.
      {"junk across a block start", ".blb", Damage::kJunkInTheMiddle, false, false, true},
  };
  int junk_shift = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    fs::remove_all(DatabaseFolder());
    fs::create_directories(DatabaseFolder());
    host_.log.clear();
    host_.boxes.clear();
    host_.answer_yes = true;
    Start();
    for (int i = 0; i < kClips; ++i) AddClip({.title = "t" + std::to_string(i), .text = texts[i]});
    store_->DatabaseShutdown();
    store_.reset();
    const std::string path = DatabaseFolder() + "/ClipTable" + row.file;
    const std::size_t size = fs::file_size(path);
    if (row.damage == Damage::kCutInHalf) {
      fs::resize_file(path, size / 2);
    } else {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(size / 2 + junk_shift));
      junk_shift += 200;
      std::uint32_t seed = 4242u;
      for (int i = 0; i < 512; ++i) {
        seed = seed * 1103515245u + 12345u;
        file.put(static_cast<char>(seed >> 16));
      }
    }
    Store().OpenAtStart(config_dir_);

    // What the repaired table shows, clip by clip.
    int kept = 0, emptied = 0, cut = 0;
    const std::vector<std::string> titles = Column(Store().TableClips, "Title");
    const std::vector<std::string> stored = Column(Store().TableClips, "ClipText");
    ASSERT_EQ(titles.size(), stored.size());
    for (std::size_t r = 0; r < titles.size(); ++r) {
      const std::string& original = texts.at(static_cast<std::size_t>(std::stoi(titles[r].substr(1))));
      ++kept;
      if (stored[r] == original) continue;
      EXPECT_TRUE(original.starts_with(stored[r])) << titles[r] << " holds bytes it never held";
      ++(stored[r].empty() ? emptied : cut);
    }
    const int removed = kClips - kept;
    EXPECT_EQ(removed > 0, row.removes);
    EXPECT_EQ(emptied > 0, row.empties);
    EXPECT_EQ(cut > 0, row.cuts);
    const auto clips = [](int count) {
      return std::to_string(count) + (count == 1 ? " clip" : " clips");
    };
    const std::string log_line = "Repair of the Clip Table: " + clips(kept) + " kept, " +
                                 std::to_string(removed) + " removed, " + std::to_string(emptied) +
                                 " emptied, " + std::to_string(cut) + " cut short.";
    EXPECT_NE(std::find(host_.log.begin(), host_.log.end(), log_line), host_.log.end())
        << "no line " << log_line;
    ASSERT_FALSE(host_.boxes.empty());
    const std::string& box = host_.boxes.back();
    EXPECT_TRUE(box.starts_with("Quillvane Database Repaired|QVN database table(s) repaired and "
                                "optimized.\r\n\r\nNot all that the damage reached could be "
                                "kept:\r\n Clip Table: "))
        << box;
    const struct {
      int count;
      const char* words;
    } losses[] = {{removed, " removed"}, {emptied, " emptied"}, {cut, " cut short"}};
    for (const auto& loss : losses) {
      if (loss.count == 0) continue;
      EXPECT_NE(box.find(clips(loss.count) + loss.words), std::string::npos) << box;
    }
    EXPECT_NE(box.find(clips(kept) + " kept."), std::string::npos) << box;
    store_->DatabaseShutdown();
    store_.reset();
  }
}

TEST(DatabaseRepairFaultTest, AnExceptionLeavesBothTablesOpenAndIsShown) {
  testing_support::TempDir folder;
  const std::string config = folder / "config/";
  fs::create_directories(config + "Database");
  fs::create_directories(folder / "private");
  ThrowingInformationHost host;
  ClipStore store(host, folder / "private/");
  store.DatabaseInitialize(config);
  ASSERT_TRUE(store.TableClips.Active());
  store.DoVerifyAndRepairDatabase();
  EXPECT_TRUE(store.TableClips.Active());
  EXPECT_TRUE(store.TableGroups.Active());
  EXPECT_EQ(host.messages, (std::vector<std::string>{"no message window"}));
}

}  // namespace
}  // namespace clipstore
