/*
 * Exercises a file object over a real system file, alone and in competition with a second object
 * on the same path. The handle numbers of one object share a single system file and one position,
 * so a seek through one number decides where another reads or writes. Open and CreateFile give a
 * positive number or a negated engine error code. A created file is held exclusively, so tests
 * that need two openers close it and open it again before the second object comes in.
 */
#include "dbengine/core/files/physical_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_engine.h"
#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

using dbe::TBaseFile;
using dbe::TPhysicalFile;
using testing_support::TempDir;

class PhysicalFileTest : public ::testing::Test {
 protected:
  // Objects made with the same name open the file separately, as two users of it would. The vector
  // holds pointers, so a reference returned earlier stays valid when a later call makes the vector
  // grow.
  TPhysicalFile& NewFile(const std::string& name) {
    files_.push_back(std::make_unique<TPhysicalFile>(engine_));
    files_.back()->FileName = dir_ / name;
    return *files_.back();
  }

  // Members are destroyed in reverse order: the file objects go first, while the engine they were
  // built with and the folder still exist.
  TempDir dir_;
  dbe::TDataEngine engine_;
  std::vector<std::unique_ptr<TPhysicalFile>> files_;
};

TEST_F(PhysicalFileTest, HandlesShareOnePosition) {
  TPhysicalFile& file = NewFile("a.dat");
  const std::int32_t first = file.CreateFile();
  ASSERT_EQ(first, 1);
  const std::int32_t second = file.Open();
  ASSERT_EQ(second, 2);
  ASSERT_EQ(file.Write(first, "0123456789", 10), 10);
  // The second number was opened before the write and never moved itself, yet it stands at 10
  // because the position is shared.
  EXPECT_EQ(file.Seek(second, TBaseFile::kFromCurrent, 0), 10);
  EXPECT_EQ(file.Seek(second, TBaseFile::kFromEnd, -4), 6);
  char bytes[8] = {};
  EXPECT_EQ(file.Read(first, bytes, 8), 4);  // short at the end, no error
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_EQ(file.GetSize(), 10);
  file.Seek(first, TBaseFile::kFromBeginning, 3);
  // Writing nothing cuts the file at the shared position, which the other number has just set to
  // 3.
  EXPECT_EQ(file.Write(second, nullptr, 0), 0);
  EXPECT_EQ(file.GetSize(), 3);
  EXPECT_TRUE(file.Flush(first));
}

// A position found from the end serves what follows: relative seeks, reads, writes and a cut;
// a seek before the start fails and leaves the position where it was.
TEST_F(PhysicalFileTest, APositionFoundFromTheEndServesWhatFollows) {
  TPhysicalFile& file = NewFile("e.dat");
  const std::int32_t handle = file.CreateFile();
  ASSERT_EQ(file.Write(handle, "0123456789", 10), 10);
  // The target would be 10 - 20 = -10, before the start.
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromEnd, -20), -1);
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromCurrent, 0), 10);
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromEnd, -4), 6);
  // Relative to the 6 just found from the end, not to the 10 where the write stopped.
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromCurrent, -2), 4);
  char bytes[2] = {};
  EXPECT_EQ(file.Read(handle, bytes, 2), 2);
  EXPECT_EQ(std::string(bytes, 2), "45");
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromEnd, 0), 10);
  EXPECT_EQ(file.Write(handle, "ab", 2), 2);
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromCurrent, 0), 12);
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromEnd, -1), 11);
  // The size was 12 after the append, and the position one before the end is 11, so the cut
  // removes only the "b".
  EXPECT_EQ(file.Write(handle, nullptr, 0), 0);
  EXPECT_EQ(file.GetSize(), 11);
  EXPECT_EQ(file.Seek(handle, TBaseFile::kFromBeginning, 9), 9);
  char tail[2] = {};
  EXPECT_EQ(file.Read(handle, tail, 2), 2);
  // The last digit of the first write and the "a" of the second, now the final two bytes.
  EXPECT_EQ(std::string(tail, 2), "9a");
}

TEST_F(PhysicalFileTest, TheLastCloseClosesTheSystemFile) {
  TPhysicalFile& file = NewFile("a.dat");
  const std::int32_t first = file.CreateFile();
  const std::int32_t second = file.Open();
  file.Close(first);
  // The system file stays open as long as one number is left, so the second still writes after the
  // first is closed.
  EXPECT_EQ(file.Write(second, "x", 1), 1);
  file.Close(second);
  EXPECT_EQ(file.OpenCount(), 0);
  // With the system file closed, reads and writes report -1, which differs from the plain 0 of a
  // read at the end.
  EXPECT_EQ(file.Write(second, "x", 1), -1);
  char byte = 0;
  EXPECT_EQ(file.Read(second, &byte, 1), -1);
}

TEST_F(PhysicalFileTest, OpeningAMissingFileGivesNotFound) {
  TPhysicalFile& file = NewFile("missing.dat");
  // The code comes back negated, so it can't be taken for a handle number; the engine keeps the
  // same code with a positive sign.
  EXPECT_EQ(file.Open(), -dbe::LEDRA_OSENOENT);
  EXPECT_EQ(engine_.LastOSError, dbe::LEDRA_OSENOENT);
  EXPECT_EQ(file.OpenCount(), 0);
}

TEST_F(PhysicalFileTest, AReadOnlyFileOpensReadOnly) {
  TPhysicalFile& writer = NewFile("ro.dat");
  writer.Close(writer.CreateFile());
  ASSERT_TRUE(os::SetReadOnly(writer.FileName, true));

  // A fresh object has none of the writer's state, so its flags can come only from this open.
  TPhysicalFile& file = NewFile("ro.dat");
  const std::int32_t id = file.Open();
  ASSERT_GT(id, 0);
  // The open succeeds by falling back to read-only access, and the flags tell the caller so. A
  // write is then refused with -1.
  EXPECT_TRUE(file.ReadOnly);
  EXPECT_TRUE(file.ReadOnlyByAttribute);
  EXPECT_EQ(file.Write(id, "x", 1), -1);
}

TEST_F(PhysicalFileTest, AnExclusiveFileRefusesAnotherObject) {
  TPhysicalFile& first = NewFile("x.dat");
  // The number is not closed, so the exclusive hold of a created file lasts through the rest of
  // the test.
  ASSERT_GT(first.CreateFile(), 0);
  TPhysicalFile& second = NewFile("x.dat");
  EXPECT_EQ(second.Open(), -dbe::LEDRA_OSEACCES);
  EXPECT_EQ(second.CreateFile(), -dbe::LEDRA_OSEACCES);
}

TEST_F(PhysicalFileTest, RegionLocksAreTheSystemsAndExclusiveWithinTheObject) {
  TPhysicalFile& file = NewFile("l.dat");
  // Ends the exclusive hold left by creating; the Open that follows lets the other object in.
  file.Close(file.CreateFile());
  const std::int32_t id = file.Open();
  ASSERT_GT(id, 0);
  TPhysicalFile& other = NewFile("l.dat");
  ASSERT_GT(other.Open(), 0);
  ASSERT_TRUE(file.LockRegion(1000, 10));
  // The object is refused a range it holds itself, just as the other object is on the next line.
  EXPECT_FALSE(file.LockRegion(1005, 1));
  EXPECT_FALSE(other.LockRegion(1009, 1));
  EXPECT_TRUE(other.LockRegion(1010, 1));
  // The offset is right, but nine bytes do not cover the held ten exactly, so nothing is released.
  EXPECT_FALSE(file.UnlockRegion(1000, 9));
  EXPECT_TRUE(file.UnlockRegion(1000, 10));
  EXPECT_TRUE(other.LockRegion(1000, 10));
}

// Adjacent ranges of one open go in one unlock that covers exactly them; a gap or a range of
// another open refuses it.
TEST_F(PhysicalFileTest, AnUnlockCoveringAdjacentRangesReleasesThemTogether) {
  TPhysicalFile& file = NewFile("r.dat");
  file.Close(file.CreateFile());
  ASSERT_GT(file.Open(), 0);
  TPhysicalFile& other = NewFile("r.dat");
  ASSERT_GT(other.Open(), 0);
  for (const std::int64_t offset : {2000, 2001, 2002, 2004}) ASSERT_TRUE(file.LockRegion(offset, 1));
  ASSERT_TRUE(other.LockRegion(2005, 1));
  EXPECT_FALSE(file.UnlockRegion(2000, 5));  // 2003 is not held
  // Byte 2004 belongs to this object, yet it must stay locked: an unlock that can't cover its
  // whole span releases none of it. The last unlock of the test depends on that.
  EXPECT_FALSE(file.UnlockRegion(2004, 2));  // 2005 is the other open's
  // Covers two of the three touching one-byte locks exactly; 2002 stays held, as the other
  // object's failed attempt shows.
  EXPECT_TRUE(file.UnlockRegion(2000, 2));
  EXPECT_TRUE(other.LockRegion(2000, 2));
  EXPECT_FALSE(other.LockRegion(2002, 1));
  EXPECT_TRUE(file.UnlockRegion(2002, 1));
  EXPECT_TRUE(file.UnlockRegion(2004, 1));
}

TEST_F(PhysicalFileTest, RenameAndDelete) {
  TPhysicalFile& file = NewFile("old.dat");
  file.Close(file.CreateFile());
  TPhysicalFile& taken = NewFile("taken.dat");
  taken.Close(taken.CreateFile());

  // Renaming does not overwrite an existing file, and after a refusal the object keeps its old
  // name.
  EXPECT_EQ(file.Rename(dir_ / "taken.dat"), -dbe::LEDRA_OSEACCES);
  EXPECT_EQ(file.FileName, dir_ / "old.dat");
  EXPECT_EQ(file.Rename(dir_ / "new.dat"), 0);
  // The object follows the rename, so the Delete below removes the new file and not the old name.
  EXPECT_EQ(file.FileName, dir_ / "new.dat");
  EXPECT_TRUE(os::IsFile(dir_ / "new.dat"));
  EXPECT_EQ(file.Delete(), 0);
  EXPECT_FALSE(os::IsFile(dir_ / "new.dat"));
  EXPECT_EQ(file.Delete(), -dbe::LEDRA_OSENOENT);
}

// The first four bytes as the latest write left them, whichever object (as another process
// would) wrote them; nothing while the file is closed or shorter than the word, and the word
// again once the file has grown back.
TEST_F(PhysicalFileTest, TheHeadWordFollowsEveryWriterOfTheFileStart) {
  TPhysicalFile& writer = NewFile("head.dat");
  const std::int32_t created = writer.CreateFile();
  // The length is passed separately because the text contains zero bytes. The word is read with
  // its lowest byte first, so these four bytes give 1.
  ASSERT_EQ(writer.Write(created, "\x01\x00\x00\x00tail", 8), 8);
  writer.Close(created);  // a created file is held exclusively
  const std::int32_t written = writer.Open();
  ASSERT_GT(written, 0);
  TPhysicalFile& reader = NewFile("head.dat");
  std::uint32_t word = 0;
  EXPECT_FALSE(reader.LoadHeadWord(word));  // not open
  const std::int32_t read = reader.Open();
  ASSERT_GT(read, 0);
  struct Row {
    const char* name;
    const char* bytes;  // written at offset 0
    std::int32_t length;  // 0: nothing written
    bool from_reader;   // written through the reader's own object
    std::uint32_t word;
  };
  // The rows build on each other, so their order matters: 02 01 00 00 gives 0x102, and the single
  // byte 7f then replaces only the lowest byte, giving 0x17f. The first row writes nothing and
  // sees what the creation left.
  const Row rows[] = {{"first look", "", 0, false, 1},
                      {"another object's write", "\x02\x01\x00\x00", 4, false, 0x102},
                      {"one byte of it", "\x7f", 1, false, 0x17f},
                      {"the reader's own write", "\x04\x03\x02\x01", 4, true, 0x01020304}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPhysicalFile& file = row.from_reader ? reader : writer;
    const std::int32_t id = row.from_reader ? read : written;
    file.Seek(id, TBaseFile::kFromBeginning, 0);
    if (row.length > 0) {
      ASSERT_EQ(file.Write(id, row.bytes, row.length), row.length);
    }
    // Asked of the reader in every row, without a seek or read on its side, also when the other
    // object did the writing.
    ASSERT_TRUE(reader.LoadHeadWord(word));
    EXPECT_EQ(word, row.word);
  }
  // Cut below the word by the reader itself, then grown again by the writer.
  reader.Seek(read, TBaseFile::kFromBeginning, 2);
  // Leaves only 04 03 of the last row's bytes, too few for a word.
  ASSERT_EQ(reader.Write(read, nullptr, 0), 0);
  EXPECT_FALSE(reader.LoadHeadWord(word));
  writer.Seek(written, TBaseFile::kFromBeginning, 2);
  ASSERT_EQ(writer.Write(written, "\x05\x06", 2), 2);
  ASSERT_TRUE(reader.LoadHeadWord(word));
  // The two bytes that survived the cut, 04 03, stay the low half, and the new 05 06 become the
  // high half.
  EXPECT_EQ(word, 0x06050304u);
  // Set by hand to stand for a network file; the word is refused although the file is open and
  // long enough. It is set back so that the last check fails for the close alone.
  reader.OnNetworkFileSystem = true;
  EXPECT_FALSE(reader.LoadHeadWord(word)) << "read from the file on a network file system";
  reader.OnNetworkFileSystem = false;
  reader.Close(read);
  // The writer still has the file open, but the reader's own open is what counts.
  EXPECT_FALSE(reader.LoadHeadWord(word));
}

}  // namespace
