/*
 * Creates empty files under both policies for a name that is already taken, and in a folder that
 * does not exist.
 */
#include "platform/os/empty_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

using os::IfFileExists;
using testing_support::TempDir;

TEST(CreateEmptyFileTest, ExclusiveCreationTakesOnlyANewName) {
  TempDir dir;
  const std::string path = dir / "new.dat";
  EXPECT_TRUE(os::CreateEmptyFile(path, IfFileExists::kFail));
  EXPECT_TRUE(os::IsFile(path));
  // The same call that succeeded above now fails, because the first one left the file there.
  EXPECT_FALSE(os::CreateEmptyFile(path, IfFileExists::kFail));
}

TEST(CreateEmptyFileTest, TruncatingEmptiesAnExistingFile) {
  TempDir dir;
  const std::string path = dir / "old.dat";
  std::ofstream(path) << "content";
  EXPECT_TRUE(os::CreateEmptyFile(path, IfFileExists::kTruncate));
  // Success alone would not show that the seven old bytes are gone, so the size is checked.
  EXPECT_EQ(os::QueryFile(path)->size_bytes, 0);
}

TEST(CreateEmptyFileTest, FailsInAMissingFolder) {
  TempDir dir;
  EXPECT_FALSE(os::CreateEmptyFile(dir / "missing/x.dat", IfFileExists::kTruncate));
}

}  // namespace
