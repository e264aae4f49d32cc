/*
 * Checks the thin layer over the system's file calls on real files in a temporary folder: age,
 * read-only state, path delimiters, listing by mask, file system kind and error codes. The tests
 * create files with Touch and then look at them only through their names, apart from the file
 * system check, which needs an open handle. Failed queries answer with -1 and leave the reason to
 * the error mapping, which has a table of its own at the end.
 */
#include "dbengine/core/files/os_file_primitives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "dbengine/core/base/os_error_code.h"
#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Sets access and modification time alike, in whole seconds. A failed ASSERT leaves only this
// helper, not the test that called it.
void SetModified(const std::string& path, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Creates an empty file; the temporary handle closes at the end of the statement, so nothing keeps
// the file in use afterwards.
void Touch(const std::string& path) {
  ASSERT_TRUE(dbe::CreateFileHandle(path, false, false).IsOpen());
}

TEST(OSFilePrimitivesTest, FileAgeIsTheLocalDosDateTime) {
  TempDir dir;
  const std::string path = dir / "aged.dat";
  Touch(path);
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;  // March
  local.tm_mday = 7;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 31;
  // A negative value lets mktime work out daylight saving itself, so the time goes out and comes
  // back through the same local zone.
  local.tm_isdst = -1;
  SetModified(path, std::mktime(&local));
  // A DOS date and time packs year since 1980, month, day, hour, minute and half seconds into 32
  // bits. 2024 gives 44, and second 31 gives 15, as the odd second is lost.
  const std::uint32_t expected =
      (44u << 25) | (3u << 21) | (7u << 16) | (13u << 11) | (45u << 5) | 15u;
  EXPECT_EQ(static_cast<std::uint32_t>(dbe::GetOSFileAge(path)), expected);

  SetModified(path, 0);  // before 1980: the earliest time a DOS date holds
  // Year 0, month 1, day 1 at midnight: 1 shifted by 21 plus 1 shifted by 16.
  EXPECT_EQ(dbe::GetOSFileAge(path), 0x00210000);
  EXPECT_TRUE(dbe::OSFileExists(path));

  // A folder counts as no file here, although the path exists.
  EXPECT_EQ(dbe::GetOSFileAge(dir.str()), -1);
  EXPECT_FALSE(dbe::OSFileExists(dir.str()));
  EXPECT_EQ(dbe::GetOSFileAge(dir / "missing"), -1);
}

TEST(OSFilePrimitivesTest, ReadOnlyAttribute) {
  TempDir dir;
  const std::string path = dir / "f.dat";
  Touch(path);
  EXPECT_EQ(dbe::GetFileReadOnly(path), 0);
  ASSERT_TRUE(os::SetReadOnly(path, true));
  EXPECT_EQ(dbe::GetFileReadOnly(path), 1);
  EXPECT_EQ(dbe::GetFileReadOnly(dir / "missing"), -1);
  EXPECT_EQ(dbe::OSErrorToEngineCode(), dbe::LEDRA_OSENOENT);
}

TEST(OSFilePrimitivesTest, BackslashesSeparateNames) {
  TempDir dir;
  // A backslash is an ordinary name character to a POSIX system. Without translation this would
  // make a file beside the folder, with the folder's name as its beginning.
  Touch(dir.str() + "\\inner.dat");
  EXPECT_TRUE(os::IsFile(dir / "inner.dat"));
}

TEST(OSFilePrimitivesTest, ListsFilesOnlyByMask) {
  TempDir dir;
  for (const char* name : {"b.dat", "A.DAT", "c.idx", "noext", ".hidden.dat"}) Touch(dir / name);
  ASSERT_TRUE(os::CreateDirectory(dir / "folder.dat"));
  std::vector<std::string> names{"stale"};
  // The result replaces the old list, so "stale" must go. Case is ignored, and the folder and the
  // name starting with a dot are left out though the mask would fit them.
  dbe::ListFileNames(names, dir / "*.dat", true);
  EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "b.dat"}));
  dbe::ListFileNames(names, dir / "*.*", false);
  // The mask "*.*" also takes a name without a dot, and false as the last argument drops the
  // extensions.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "noext"}));
  dbe::ListFileNames(names, dir / "?.i*", true);
  EXPECT_EQ(names, std::vector<std::string>{"c.idx"});
  dbe::ListFileNames(names, dir / "missing/*", true);
  EXPECT_TRUE(names.empty());
}

// A star in a name is an ordinary character that a mask's star also covers.
TEST(OSFilePrimitivesTest, MaskStarsMatchStarsInNames) {
  TempDir dir;
  Touch(dir / "*x");
  std::vector<std::string> names;
  // If the matcher compared equal characters before looking for a wildcard, the mask's star would
  // be used up on the name's star and leave "x" unmatched.
  dbe::ListFileNames(names, dir / "*", true);
  EXPECT_EQ(names, std::vector<std::string>{"*x"});
}

TEST(OSFilePrimitivesTest, TellsNetworkFileSystemsFromLocalOnes) {
  struct Case {
    std::int64_t type;
    bool network;
  };
  for (const Case& c : {Case{0x6969, true}, Case{0xFF534D42, true}, Case{0xFE534D42, true},
                        Case{0x517B, true}, Case{0x65735546, true}, Case{0x01021997, true},
                        Case{0xEF53, false} /* ext4 */, Case{0x58465342, false} /* XFS */,
                        Case{0x01021994, false} /* tmpfs */, Case{0x794C7630, false} /* overlay */,
                        Case{0x9123683E, false} /* Btrfs */, Case{0, false}}) {
    // The type is held in 64 bits, so values with the top bit of 32 set stay positive. A type of 0
    // counts as local.
    EXPECT_EQ(dbe::IsNetworkFileSystemType(c.type), c.network) << std::hex << c.type;
  }
  TempDir dir;
  const std::string path = dir / "local.dat";
  Touch(path);
  const dbe::OSFileHandle handle = dbe::OpenFileHandle(path, true, false, false, false);
  ASSERT_TRUE(handle.IsOpen());
  EXPECT_FALSE(dbe::OnNetworkFileSystem(handle)) << "the test's temporary folder is local";
  // When the kind can't be found out, the answer is the cautious one, network, unlike that for an
  // unknown type number.
  EXPECT_TRUE(dbe::OnNetworkFileSystem(dbe::OSFileHandle{})) << "a closed handle can't say";
}

TEST(OSErrorCodeTest, MapsSystemErrorsToEngineCodes) {
  struct Case {
    int error;
    // Several causes share one engine code: a lock that would block, an existing file and a
    // read-only file system all read as access denied, 11013.
    dbe::TErrorCode code;
  } cases[] = {{ENOENT, 11010},      {ENOTDIR, 11010}, {EMFILE, 11012}, {EACCES, 11013},
               {EWOULDBLOCK, 11013}, {EEXIST, 11013},  {EROFS, 11013},  {EBADF, 11014},
               {ENOMEM, 11016},      {ENODEV, 11023},  {EXDEV, 11025},  {EIO, 11047}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(dbe::OSErrorToEngineCode(row.error), row.code);
  }
}

}  // namespace
