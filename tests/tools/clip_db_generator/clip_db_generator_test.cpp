// The generated clip database: its mix of clips and groups, and the same rows and files for
// the same seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "clipstore/clip_store.h"
#include "support/temp_dir.h"
#include "tools/clip_db_generator/clip_db_generator.h"
#include "tools/clip_db_generator/quiet_host.h"

namespace clipgen {
namespace {

struct Outcome {
  GeneratedDatabase made;
  std::map<std::string, std::string> files;  // name -> bytes of every table file
  std::vector<std::string> rows;
};

// The data file header's last-update stamp (8 bytes at offset 63): the engine's wall clock.
constexpr std::size_t kLastUpdateOffset = 63;
constexpr std::size_t kLastUpdateBytes = 8;

Outcome Generate(std::uint64_t seed, std::int32_t clips, const std::string& image_folder) {
  testing_support::TempDir folder;
  const std::string config = folder / "config/";
  std::filesystem::create_directories(config + "Database");
  std::filesystem::create_directories(folder / "private");
  QuietHost host;
  Outcome outcome;
  {
    clipstore::ClipStore store(host, folder / "private/");
    store.DatabaseInitialize(config);
    GeneratorOptions options;
    options.clips = clips;
    options.seed = seed;
    outcome.made = GenerateClipDatabase(store, options, image_folder);
    dbc::TLEDRATable& table = store.TableClips;
    table.First();
    while (!table.Eof()) {
      outcome.rows.push_back(table.FieldByName("ParentId").AsString() + "|" +
                             table.FieldByName("Formats").AsString() + "|" +
                             table.FieldByName("ClipText").AsString() + "|" +
                             table.FieldByName("ClipBlob").AsString());
      table.Next();
    }
    store.DatabaseShutdown();
  }
  EXPECT_FALSE(host.Failed());
  for (const auto& entry : std::filesystem::directory_iterator(config + "Database")) {
    // The store's record of its close holds the files' write times, which no two runs share.
    if (!entry.is_regular_file() || entry.path().extension() == ".stamp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    if (entry.path().extension() == ".dat" && bytes.size() >= kLastUpdateOffset + kLastUpdateBytes) {
      bytes.replace(kLastUpdateOffset, kLastUpdateBytes, kLastUpdateBytes, '\0');
    }
    outcome.files[entry.path().filename().string()] = std::move(bytes);
  }
  return outcome;
}

TEST(ClipDbGeneratorTest, MixOfClipsAndGroups) {
  testing_support::TempDir images;
  const Outcome outcome = Generate(7, 400, images / "generated");
  const GeneratedDatabase& made = outcome.made;
  // One image file per image clip.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(images / "generated"),
                          std::filesystem::directory_iterator()),
            made.image_clips);
  EXPECT_EQ(made.clips, 400);
  EXPECT_EQ(outcome.rows.size(), 400u);
  EXPECT_EQ(made.groups, 50);
  EXPECT_EQ(made.virtual_groups, 10);
  // About 5 % each.
  EXPECT_GT(made.html_clips, 5);
  EXPECT_LT(made.html_clips, 40);
  EXPECT_GT(made.image_clips, 5);
  EXPECT_LT(made.image_clips, 40);
  // Skewed: most texts short, the total well above 400 short ones.
  EXPECT_GT(made.text_bytes, 400 * 50);
}

TEST(ClipDbGeneratorTest, SameSeedSameRowsAndFiles) {
  testing_support::TempDir images;
  const Outcome first = Generate(11, 120, images / "generated");
  const Outcome second = Generate(11, 120, images / "generated");
  const Outcome other = Generate(12, 120, images / "generated");
  EXPECT_TRUE(first.rows == second.rows);
  EXPECT_FALSE(first.rows == other.rows);
  ASSERT_FALSE(first.files.empty());
  ASSERT_EQ(first.files.size(), second.files.size());
  for (const auto& [name, bytes] : first.files) {
    const auto it = second.files.find(name);
    ASSERT_NE(it, second.files.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

}  // namespace
}  // namespace clipgen
