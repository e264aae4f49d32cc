/*
 * Checks that KV_GetAppDirectory returns the running program's folder with a closing slash, for a
 * null, empty or given relative part.
 */
#include "util/kv_app_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/files.h"
#include "util/kv_existence.h"

namespace {

TEST(KvGetAppDirectory, IsTheFolderOfTheRunningProgram) {
  const std::string folder = KV_GetAppDirectory(nullptr);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(KV_FolderExists(folder.c_str()));
  // Ties the folder to this test program, which has to be built under the name util_tests.
  EXPECT_TRUE(KV_FileExists((folder + "util_tests").c_str()));
  EXPECT_EQ(KV_GetAppDirectory(""), folder);
}

TEST(KvGetAppDirectory, AppendsTheRelativePartAndADelimiter) {
  const std::string folder = KV_GetAppDirectory(nullptr);
  EXPECT_EQ(KV_GetAppDirectory("presets"), folder + "presets/");
  EXPECT_EQ(KV_GetAppDirectory("a/b/"), folder + "a/b/");
}

TEST(KvSetCurrentDirToAppDir, ChangesTheCurrentFolder) {
  const std::string previous = os::CurrentDirectory();
  KV_SetCurrentDirToAppDir(nullptr);
  EXPECT_EQ(os::CurrentDirectory() + "/", KV_GetAppDirectory(nullptr));
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  ASSERT_TRUE(os::SetCurrentDirectory(previous));
}

}  // namespace
