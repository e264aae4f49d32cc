// What the engine reports as data a clip table could not keep as it was reaches the log.
#include <algorithm>
#include <fstream>
#include <string>

#include "clip_store_fixture.h"

namespace clipstore {
namespace {

using DataLostLogTest = ClipStoreTest;

void PutBytes(const std::string& path, std::streamoff at, const std::string& bytes) {
  std::fstream stream(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(stream.is_open()) << path;
  stream.seekp(at);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A unique index that takes equal keys once an open builds the keys of an older text order
// again ('cafe' and 'caf\xE9' under German): the log names the table and the index.
TEST_F(DataLostLogTest, AnOpenThatRebuildsLogsAUniqueIndexTakingEqualKeys) {
  Start();
  AddClip({.title = "cafe"});
  AddClip({.title = "caf\xE9"});
  Store().TableClips.Close();
  Store().TableClips.AddIndex("ByTitleOnce", "Title", dbc::ixUnique);
  Store().DatabaseShutdown();
  store_.reset();
  const std::string clips = DatabaseFolder() + "/" + kClipTableName;
  PutBytes(clips + ".dat", 189, std::string("\x07\x04\0\0", 4));
  PutBytes(clips + ".idx", 291, std::string(1, '\0'));
  host_.log.clear();
  Start();
  EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(),
                       std::string("Table ClipTable: data lost: duplicate key in the index ByTitleOnce")),
            1)
      << ::testing::PrintToString(host_.log);
}

}  // namespace
}  // namespace clipstore
