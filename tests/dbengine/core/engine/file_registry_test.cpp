/*
 * Checks how the engine creates, opens, shares, renames, deletes and lists files by name. One set
 * of tests runs on both disk files and memory files; a second covers read-only files and other
 * processes, which concern the disk alone. The registry keeps one object per name, and every
 * successful open returns a positive handle id that CloseFile needs back, while failures are
 * negated error codes. After its last close a disk file leaves the registry but stays on disk, and
 * a memory file stays registered unless it is temporary.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "helper_process.h"
#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

using dbe::TBaseFile;
using testing_support::TempDir;

// The parameter is handed to the engine as its in-memory flag: true runs a test on memory files,
// false on disk files.
class FileRegistryTest : public ::testing::TestWithParam<bool> {
 protected:
  bool InMemory() const { return GetParam(); }
  // For a memory file the path is merely a key; nothing is written to the folder.
  std::string Name(const std::string& file) const { return dir_ / file; }

  // Creates the file with some contents and closes it again (a disk file stays on disk, a memory
  // file in its registry).
  void MakeFile(const std::string& name) {
    TBaseFile* file = nullptr;
    const std::int32_t id = engine_.CreateFile(name, InMemory(), false, false, file);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_GT(id, 0);
    ASSERT_EQ(file->Write(id, "contents", 8), 8);
    ASSERT_EQ(engine_.CloseFile(file, InMemory(), id), 0);
  }

  // Returns the handle id or a negated error code; the two read-only results are dropped, as the
  // shared tests do not need them.
  std::int32_t Open(const std::string& name, bool exclusive, TBaseFile*& file) {
    bool read_only = false;
    bool by_attribute = false;
    return engine_.OpenFile(name, InMemory(), false, false, exclusive, read_only, by_attribute,
                            file);
  }

  TempDir dir_;
  // Declared after dir_ and therefore destroyed before it, so the engine is gone before the
  // temporary folder object is.
  dbe::TEngineInstance instance_;
  dbe::TDataEngine& engine_ = instance_.DataEngine();
};

TEST_P(FileRegistryTest, ExclusiveUseRefusesEveryOtherOpen) {
  const std::string name = Name("t.dat");
  MakeFile(name);
  TBaseFile* first = nullptr;
  TBaseFile* second = nullptr;
  const std::int32_t shared = Open(name, false, first);
  ASSERT_GT(shared, 0);
  // Exclusive use cannot be gained while a shared handle exists, and further down a shared open
  // fails while the exclusive one lasts.
  EXPECT_EQ(Open(name, true, second), -dbe::LEDRA_OSEACCES);
  const std::int32_t again = Open(name, false, second);
  EXPECT_GT(again, shared);
  EXPECT_EQ(second, first);  // one object per name
  EXPECT_EQ(engine_.CreateFile(name, InMemory(), false, false, second), -dbe::LEDRA_OSEACCES);
  engine_.CloseFile(first, InMemory(), shared);
  engine_.CloseFile(first, InMemory(), again);

  const std::int32_t exclusive = Open(name, true, first);
  ASSERT_GT(exclusive, 0);
  EXPECT_EQ(Open(name, false, second), -dbe::LEDRA_OSEACCES);
  EXPECT_EQ(engine_.CloseFile(first, InMemory(), exclusive), 0);
  // The id was given up by the close above, so using it again finds nothing.
  EXPECT_EQ(engine_.CloseFile(first, InMemory(), exclusive), -dbe::LEDRA_OSENOENT);
}

// Blanks around a name never matter. Letter case matters as the file system sees it: two disk
// files whose names differ only in case are two files; the in-memory database folds case.
TEST_P(FileRegistryTest, NamesDifferingInBlanksAreOneFileAndInCaseAsTheFileSystemHasIt) {
  MakeFile(Name("Clips.DAT"));
  TBaseFile* first = nullptr;
  TBaseFile* second = nullptr;
  const std::int32_t id = Open(Name("Clips.DAT"), false, first);  // registered while open
  ASSERT_GT(id, 0);
  const std::int32_t other = Open("  " + Name("Clips.DAT") + " ", false, second);
  ASSERT_GT(other, 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->FileName, Name("Clips.DAT"));
  // Starts at -1 so that the 0 expected below can only come from FindFile; this is the sole file
  // registered so far.
  std::int32_t index = -1;
  EXPECT_TRUE(engine_.FindFile(Name("Clips.DAT"), InMemory(), index));
  EXPECT_EQ(index, 0);
  // InMemory() is itself the expected answer: the memory registry folds case and finds the file,
  // the disk does not. The disk run therefore needs a file system that tells case apart.
  EXPECT_EQ(engine_.FindFile(Name("CLIPS.dat"), InMemory(), index), InMemory());
  EXPECT_EQ(engine_.FileExists(Name("clips.dat"), InMemory()), InMemory());
  EXPECT_EQ(engine_.CreateFile(Name("Clips.DAT"), InMemory(), false, false, second),
            -dbe::LEDRA_OSEACCES);
  if (!InMemory()) {
    // The other file of the folder is a file of its own, made and opened beside the first.
    MakeFile(Name("clips.dat"));
    TBaseFile* lower = nullptr;
    const std::int32_t lower_id = Open(Name("clips.dat"), false, lower);
    ASSERT_GT(lower_id, 0);
    EXPECT_NE(lower, first);
    EXPECT_EQ(lower->FileName, Name("clips.dat"));
    engine_.CloseFile(lower, InMemory(), lower_id);
  }
  // Both ids can be closed through first because both opens led to the same object.
  engine_.CloseFile(first, InMemory(), other);
  engine_.CloseFile(first, InMemory(), id);
}

TEST_P(FileRegistryTest, RenameAndDeleteAreRefusedWhileOpen) {
  const std::string name = Name("a.dat");
  MakeFile(name);
  MakeFile(Name("b.dat"));
  // Neither file is open here; the rename is refused because the new name is already taken.
  EXPECT_EQ(engine_.RenameFile(name, InMemory(), Name("b.dat")), -dbe::LEDRA_OSEACCES);
  TBaseFile* file = nullptr;
  const std::int32_t id = Open(name, false, file);
  EXPECT_EQ(engine_.RenameFile(name, InMemory(), Name("c.dat")), -dbe::LEDRA_OSEACCES);
  EXPECT_EQ(engine_.DeleteFile(name, InMemory()), -dbe::LEDRA_OSEACCES);
  engine_.CloseFile(file, InMemory(), id);

  EXPECT_EQ(engine_.RenameFile(name, InMemory(), Name("c.dat")), 0);
  EXPECT_FALSE(engine_.FileExists(name, InMemory()));
  EXPECT_TRUE(engine_.FileExists(Name("c.dat"), InMemory()));
  EXPECT_EQ(engine_.DeleteFile(Name("c.dat"), InMemory()), 0);
  EXPECT_FALSE(engine_.FileExists(Name("c.dat"), InMemory()));
  // Once the file is gone, delete, rename and open all report a missing file, not a refused
  // access.
  EXPECT_EQ(engine_.DeleteFile(Name("c.dat"), InMemory()), -dbe::LEDRA_OSENOENT);
  EXPECT_EQ(engine_.RenameFile(Name("c.dat"), InMemory(), Name("d.dat")), -dbe::LEDRA_OSENOENT);
  EXPECT_EQ(Open(Name("c.dat"), false, file), -dbe::LEDRA_OSENOENT);
}

TEST_P(FileRegistryTest, ContentsOutliveTheLastCloseUnlessTemporary) {
  const std::string name = Name("kept.dat");
  MakeFile(name);
  TBaseFile* file = nullptr;
  const std::int32_t id = Open(name, false, file);
  ASSERT_GT(id, 0);
  char bytes[8] = {};
  ASSERT_EQ(file->Read(id, bytes, 8), 8);
  EXPECT_EQ(std::string(bytes, 8), "contents");
  engine_.CloseFile(file, InMemory(), id);

  const std::string temporary = Name("temp.dat");
  // The fourth argument makes the file temporary: its last close removes it, on disk as well as in
  // memory.
  const std::int32_t temp_id = engine_.CreateFile(temporary, InMemory(), false, true, file);
  ASSERT_GT(temp_id, 0);
  EXPECT_TRUE(engine_.FileExists(temporary, InMemory()));
  engine_.CloseFile(file, InMemory(), temp_id);
  EXPECT_FALSE(engine_.FileExists(temporary, InMemory()));
}

TEST_P(FileRegistryTest, UniqueNamesStartAtCounterZeroAndAreClaimed) {
  const std::string first = engine_.GetUniqueFileName(dir_.str(), ".tmp", InMemory());
  EXPECT_EQ(first.substr(0, dir_.str().size() + 1), dir_.str() + "/");
  EXPECT_EQ(first.substr(first.size() - 5), "0.tmp");
  // On disk the call has already created the file to claim its name. In memory the test must
  // create it, or the next call would have no reason to move on from counter 0.
  if (InMemory()) MakeFile(first);
  EXPECT_TRUE(engine_.FileExists(first, InMemory()));
  const std::string second = engine_.GetUniqueFileName(dir_.str(), ".tmp", InMemory());
  // Only the counter changes: a name ending in 0.tmp is followed by the same stem with 1.tmp, so
  // cutting five characters leaves the common part.
  EXPECT_EQ(second, first.substr(0, first.size() - 5) + "1.tmp");
}

TEST_P(FileRegistryTest, ListsMatchingNames) {
  for (const char* file : {"a.dat", "b.DAT", "c.idx"}) MakeFile(Name(file));
  std::vector<std::string> names;
  engine_.ListFiles(InMemory(), Name("*.dat"), names, false, false);
  // The pattern ignores case even on disk, so b.DAT matches *.dat. With both flags false the names
  // lose folder and extension.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  engine_.ListFiles(InMemory(), Name("c*"), names, true, InMemory());
  // The first flag keeps the extension and the second the folder. The list is replaced, not
  // extended: a and b are gone.
  EXPECT_EQ(names, std::vector<std::string>{InMemory() ? Name("c.idx") : "c.idx"});
}

TEST_P(FileRegistryTest, FreeingTheRegistryDropsEveryFile) {
  MakeFile(Name("gone.dat"));
  TBaseFile* file = nullptr;
  ASSERT_GT(Open(Name("gone.dat"), true, file), 0);
  // The file is still open exclusively at this point; freeing must drop it without a CloseFile.
  if (InMemory()) {
    engine_.FreeMemoryFiles();
  } else {
    engine_.FreeDiskFiles();
  }
  std::int32_t index = 0;
  EXPECT_FALSE(engine_.FindFile(Name("gone.dat"), InMemory(), index));
  // Nothing holds the file any more: an exclusive open succeeds.
  const std::int32_t id = Open(Name("gone.dat"), true, file);
  // Only the disk file still exists to be opened; the memory file's contents went with its
  // registry.
  EXPECT_EQ(id > 0, !InMemory());
}

// Names the two runs Disk and Memory in the test output in place of a bare index.
INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileRegistryTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Memory" : "Disk"; });

class DiskRegistryTest : public ::testing::Test {
 protected:
  // A file on disk that the engine no longer holds open.
  void CreateClosedFile(const std::string& name) {
    TBaseFile* file = nullptr;
    // Created first: the file pointer it sets is the one to close.
    const std::int32_t created = engine_.CreateFile(name, false, false, false, file);
    engine_.CloseFile(file, false, created);
  }

  TempDir dir_;
  dbe::TEngineInstance instance_;
  dbe::TDataEngine& engine_ = instance_.DataEngine();
};

TEST_F(DiskRegistryTest, AClosedDiskFileLeavesTheRegistry) {
  TBaseFile* file = nullptr;
  const std::string name = dir_ / "x.dat";
  const std::int32_t id = engine_.CreateFile(name, false, false, false, file);
  ASSERT_GT(id, 0);
  std::int32_t index = 0;
  EXPECT_TRUE(engine_.FindFile(name, false, index));
  engine_.CloseFile(file, false, id);
  EXPECT_FALSE(engine_.FindFile(name, false, index));
  EXPECT_TRUE(engine_.FileExists(name, false));  // still on disk
}

TEST_F(DiskRegistryTest, AReadOnlyFileIsReportedToTheOpener) {
  const std::string name = dir_ / "ro.dat";
  CreateClosedFile(name);
  TBaseFile* file = nullptr;
  ASSERT_TRUE(os::SetReadOnly(name, true));
  bool read_only = false;
  bool by_attribute = false;
  const std::int32_t id =
      engine_.OpenFile(name, false, false, false, false, read_only, by_attribute, file);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(read_only);
  EXPECT_TRUE(by_attribute);
  // Cleared so that the second open has to report the state itself and cannot pass on the value
  // left by the first.
  read_only = false;
  const std::int32_t second =
      engine_.OpenFile(name, false, false, false, false, read_only, by_attribute, file);
  EXPECT_TRUE(read_only) << "the open system file stays read-only";
  engine_.CloseFile(file, false, second);
  engine_.CloseFile(file, false, id);
}

// The holder would go on writing into a file that no longer has its name.
TEST_F(DiskRegistryTest, AFileAnotherProcessHoldsOpenIsNeitherDeletedNorRenamed) {
  const std::string name = dir_ / "held.dat";
  const std::string new_name = dir_ / "moved.dat";
  CreateClosedFile(name);
  // The two digits sent to the helper are its exclusive and read-only flags. Even a shared holder
  // that only reads must block the delete and the rename.
  for (const char* read_only : {"0", "1"}) {
    SCOPED_TRACE(std::string("held read-only: ") + read_only);
    // Lives for one round only, so its hold on the file ends with the loop and the rename and
    // delete below can succeed.
    testing_support::HelperProcess helper;
    ASSERT_EQ(helper.Ask(std::string("open 0 ") + read_only + " " + name), "ok");
    EXPECT_EQ(engine_.DeleteFile(name, false), -dbe::LEDRA_OSEACCES);
    EXPECT_EQ(engine_.RenameFile(name, false, new_name), -dbe::LEDRA_OSEACCES);
    EXPECT_TRUE(engine_.FileExists(name, false));
    EXPECT_FALSE(engine_.FileExists(new_name, false));
  }
  EXPECT_EQ(engine_.RenameFile(name, false, new_name), 0);
  EXPECT_EQ(engine_.DeleteFile(new_name, false), 0);
  EXPECT_FALSE(engine_.FileExists(new_name, false));
}

TEST_F(DiskRegistryTest, AnExclusiveOpenInAnotherProcessIsRefused) {
  const std::string name = dir_ / "shared.dat";
  CreateClosedFile(name);
  TBaseFile* file = nullptr;
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("open 1 0 " + name), "ok");
  bool read_only = false;
  bool by_attribute = false;
  EXPECT_EQ(engine_.OpenFile(name, false, false, false, false, read_only, by_attribute, file),
            -dbe::LEDRA_OSEACCES);
  // A refused open must leave no entry behind. The index is not wanted, but FindFile needs a
  // variable to refer to; the temporary lives until the whole expression has been evaluated.
  EXPECT_FALSE(engine_.FindFile(name, false, *std::make_unique<std::int32_t>()));
  // The helper's exclusive hold has to end before this process can take the file exclusively
  // itself.
  helper.Quit();
  const std::int32_t id =
      engine_.OpenFile(name, false, false, false, true, read_only, by_attribute, file);
  ASSERT_GT(id, 0);
  testing_support::HelperProcess other;
  // The engine's exclusive open holds against other processes too: even a shared, read-only open
  // fails there.
  EXPECT_EQ(other.Ask("open 0 1 " + name), "fail 11013");
  engine_.CloseFile(file, false, id);
}

}  // namespace
