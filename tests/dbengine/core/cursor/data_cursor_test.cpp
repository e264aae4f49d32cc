/*
 * Ties a cursor's life to its directory: the cursor registers there when built, opens and closes
 * its table through it, and unregisters when destroyed. A directory destroyed first closes its
 * cursors and clears their pointer to it. The fixture leaves Clips on disk, released again, for
 * each test to open.
 */
#include "dbengine/core/cursor/data_cursor.h"

#include <gtest/gtest.h>

#include <memory>

#include "disk_directory_fixture.h"

namespace dbe {
namespace {

class DataCursorTest : public DiskDirectoryTest {
 protected:
  DataCursorTest() {
    TDataTable& created = directory_.CreateTable("Clips", TestTableDefinition(), false);
    directory_.ReleaseTable(created, false, false, nullptr, nullptr);
  }
};

TEST_F(DataCursorTest, OpensAndClosesItsTableThroughTheDirectory) {
  TDataCursor cursor(directory_);
  ASSERT_EQ(directory_.Cursors().size(), 1u);
  cursor.Open("Clips", false);
  ASSERT_TRUE(cursor.Active());
  EXPECT_EQ(cursor.Table()->OpenCount, 1);
  cursor.Close();
  EXPECT_FALSE(cursor.Active());
  // No other cursor held the table, so closing this one also takes it off the directory's list.
  EXPECT_TRUE(directory_.Tables().empty());
}

TEST_F(DataCursorTest, ADirectoryThatGoesClosesItsCursors) {
  auto directory = std::make_unique<TDataDirectory>(session_, dir_.str() + "/", "db");
  TDataCursor cursor(*directory);
  cursor.Open("Clips", true);
  ASSERT_TRUE(cursor.Active());
  // The directory then goes with a transaction still open as well as a cursor.
  directory->StartTransaction(false);
  directory.reset();
  EXPECT_FALSE(cursor.Active());
  EXPECT_EQ(cursor.Directory(), nullptr);
  // The table was closed and its exclusive files given back.
  TDataTable& reopened =
      directory_.OpenTable("Clips", {}, true, false, nullptr, nullptr, false, true);
  EXPECT_TRUE(reopened.IsOpen);
}

TEST_F(DataCursorTest, AFreedCursorUnregisters) {
  { TDataCursor cursor(directory_); }
  EXPECT_TRUE(directory_.Cursors().empty());
}

}  // namespace
}  // namespace dbe
