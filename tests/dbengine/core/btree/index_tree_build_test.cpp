// Building a fresh tree whole: the keys, references, subtree counts and separators come out as
// inserting the same keys one by one leaves them (a tree of one leaf byte for byte), keys given
// out of order are sorted, keys too wide for a compressed entry's counts get them capped as the
// page caps them, and a unique index refuses equal keys without writing a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/btree/index_tree_build.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace {

struct TBuildSettings {
  const char* Name;
  TTreeSettings Settings;
};

constexpr TBuildSettings kBuildSettings[] = {
    {"no compression", {false, kNoCompression, false}},
    {"unique", {true, kNoCompression, false}},
    {"full compression", {false, kFullCompression, false}},
    {"descending, leading compression", {true, kLeadingCompression, true}},
    {"trailing compression", {false, kTrailingCompression, false}},
};

// Each level from the root down: per page its type, then per entry its key, reference (leaves)
// or subtree count (inner pages); the first keys of the children follow from the separators.
std::vector<std::vector<std::string>> Levels(TIndexFile& file, std::uint8_t index,
                                             std::int32_t root) {
  std::vector<std::vector<std::string>> levels;
  std::vector<std::int32_t> pages;
  if (root != 0) pages.push_back(root);
  while (!pages.empty() && levels.size() < static_cast<std::size_t>(kMaxTreeDepth)) {
    std::vector<std::string>& level = levels.emplace_back();
    std::vector<std::int32_t> below;
    for (const std::int32_t number : pages) {
      TIndexPageHandle page(file, index, number);
      const bool leaf = IsLeafPageType(page->PageType());
      level.push_back("type " + std::to_string(page->PageType() == kRootPage ||
                                               page->PageType() == kRootLeafPage));
      for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
        const std::uint8_t* key = page->GetEntryKey(n);
        std::string entry(reinterpret_cast<const char*>(key), page->Format().KeyLength);
        entry += leaf ? "@" + std::to_string(page->GetReference(n))
                      : "#" + std::to_string(page->GetCount(n));
        if (!leaf) below.push_back(page->GetReference(n));
        level.push_back(entry);
      }
    }
    pages = below;
  }
  return levels;
}

class IndexTreeBuildTest : public IndexTreeTest {
 protected:
  // Keys of the leaf level: the keys a single leaf holds before the root splits.
  std::int32_t LeafsWorth() {
    const std::vector<TTestKey> keys = KeysInOrder(100000);
    std::int32_t count = 0;
    while (true) {
      tree_->InsertKey(Key(keys[static_cast<std::size_t>(count)]).data(), count + 1);
      TIndexPageHandle root(file_, kTitleIndex, tree_->RootPage());
      if (!IsLeafPageType(root->PageType())) break;
      ++count;
    }
    tree_->FreeAllPages();
    return count;
  }
  // The build of the keys, given in the order of positions (reference: the key's rank + 1).
  bool Build(const std::vector<TTestKey>& keys, const std::vector<std::size_t>& positions,
             bool refuse_equal) {
    TIndexTreeBuild build(file_, *layout_);
    for (const std::size_t i : positions) {
      const std::vector<std::uint8_t> key = Key(keys[i]);
      std::span<std::uint8_t> room = build.AddKey(static_cast<std::int32_t>(i + 1));
      std::copy(key.begin(), key.end(), room.begin());
    }
    return build.Finish(refuse_equal);
  }
  // The leaf level's keys (whole, as bytes) and references, from the leftmost leaf along the
  // links.
  std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> RawLeafEntries() {
    std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> entries;
    if (tree_->RootPage() == 0) return entries;
    std::int32_t number = FirstLeaf();
    for (std::int32_t steps = 0; number != 0 && steps <= file_.GetLastBufferNumber(); ++steps) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      const auto size = static_cast<std::size_t>(page->Format().KeyLength);
      for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
        const std::uint8_t* key = page->GetEntryKey(n);
        entries.emplace_back(std::vector<std::uint8_t>(key, key + size), page->GetReference(n));
      }
      number = page->NextPage();
    }
    return entries;
  }
  std::vector<std::vector<std::string>> TreeLevels() {
    return Levels(file_, kTitleIndex, tree_->RootPage());
  }
};

TEST_F(IndexTreeBuildTest, HoldsTheKeysCountsAndSeparatorsInsertingGives) {
  for (const TBuildSettings& settings : kBuildSettings) {
    if (file_.Opened) file_.Close();
    MakeTree(settings.Settings);
    const std::int32_t leaf = LeafsWorth();
    const struct {
      const char* name;
      std::int32_t keys;
    } sizes[] = {{"none", 0}, {"one", 1}, {"a leaf's worth", leaf},
                 {"a split's worth", leaf + 1}, {"ten thousand", 10000}};
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(settings.Name) + ", " + size.name);
      const std::vector<TTestKey> keys = KeysInOrder(size.keys);
      for (std::size_t i = 0; i < keys.size(); ++i) {
        tree_->InsertKey(Key(keys[i]).data(), static_cast<std::int32_t>(i + 1));
      }
      const auto inserted = LeafEntries();
      const auto inserted_levels = TreeLevels();
      tree_->FreeAllPages();
      std::vector<std::size_t> positions(keys.size());
      for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
      ASSERT_TRUE(Build(keys, positions, settings.Settings.Unique));
      EXPECT_EQ(LeafEntries(), inserted);
      EXPECT_TRUE(VerifyRoot(size.keys, size.keys));
      EXPECT_TRUE(LeavesHoldTheirCounts());
      const auto built_levels = TreeLevels();
      // Fuller pages make a tree no deeper; its root holds every key, and a tree of one leaf
      // is the same page entry for entry.
      EXPECT_LE(built_levels.size(), inserted_levels.size());
      if (!built_levels.empty()) {
        EXPECT_EQ(tree_->TotalKeys(), size.keys);
      }
      if (size.keys <= leaf) {
        EXPECT_EQ(built_levels, inserted_levels);
      }
      // The packer stores the pages as built: they read back the same.
      WriteAll();
      Reopen();
      EXPECT_EQ(LeafEntries(), inserted);
      EXPECT_EQ(TreeLevels(), built_levels);
      // Inserts go on in a built tree as in any other.
      if (size.keys > 0) {
        const TTestKey extra{settings.Settings.Descending ? 0 : size.keys + 1, size.keys + 1};
        tree_->InsertKey(Key(extra).data(), size.keys + 1);
        EXPECT_TRUE(VerifyRoot(size.keys + 1, size.keys + 1));
      }
      tree_->FreeAllPages();
    }
  }
}

TEST_F(IndexTreeBuildTest, SortsKeysGivenOutOfOrder) {
  // Ascending with the RecordID suffix, and a unique descending index (ordered by its bytes
  // reversed).
  constexpr TBuildSettings kSorted[] = {
      {"ascending", {false, kFullCompression, false}},
      {"unique descending", {true, kFullCompression, true}},
  };
  for (const TBuildSettings& settings : kSorted) {
    SCOPED_TRACE(settings.Name);
    if (file_.Opened) file_.Close();
    MakeTree(settings.Settings);
    const std::vector<TTestKey> keys = KeysInOrder(5000);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < keys.size(); ++i) positions.push_back((i * 2713) % keys.size());
    ASSERT_TRUE(Build(keys, positions, false));
    const auto entries = LeafEntries();
    ASSERT_EQ(entries.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(entries[i].first, keys[i]);
      EXPECT_EQ(entries[i].second, static_cast<std::int32_t>(i + 1));
    }
    EXPECT_TRUE(VerifyRoot(5000, 5000));
  }
}

// Keys wider than a compressed entry's counts reach (254 bytes shared with the previous key, or
// 254 trailing zeros): the build caps the counts as the page does, and the pages it writes
// read back with the keys inserting gives.
TEST_F(IndexTreeBuildTest, CapsTheCountsOfWideKeys) {
  constexpr TBuildSettings kWide[] = {
      {"full compression", {false, kFullCompression, false}},
      {"unique, full compression", {true, kFullCompression, false}},
      {"leading compression", {false, kLeadingCompression, false}},
      {"unique, trailing compression", {true, kTrailingCompression, false}},
  };
  constexpr std::int32_t kLongWidth = 341;  // VARCHAR(340) and its terminator
  for (const TBuildSettings& settings : kWide) {
    SCOPED_TRACE(settings.Name);
    if (file_.Opened) file_.Close();
    file_.PageSize = 4096;
    settings_ = settings.Settings;
    fields_[5].Offset = 20;
    fields_[5].PhysicalSize = kLongWidth;
    const bool unique = settings.Settings.Unique;
    const auto key_size = static_cast<std::uint16_t>(kLongWidth + 1 + (unique ? 0 : 4));
    TIndexDescriptor wide = Index("ByLong", {6}, key_size, unique);
    wide.Compression = settings.Settings.Compression;
    Create(DefaultPrimaryIndexDescriptor(), {wide});
    layout_ = TKeyLayout::Make(kTitleIndex, file_.GetIndexDescriptor(kTitleIndex), fields_,
                               400, 0);
    ASSERT_TRUE(layout_.has_value());
    ASSERT_EQ(layout_->KeySize(), key_size);
    tree_.emplace(file_, *layout_);
    // In key order: values sharing a 300-byte run, then short values followed by 300-odd zeros.
    std::vector<std::vector<std::uint8_t>> keys;
    for (std::int32_t i = 0; i < 120; ++i) {
      std::vector<std::uint8_t> key(key_size, 0);
      key[0] = 1;
      const std::string value = i < 60 ? std::string(300, 'a') + std::to_string(1000 + i)
                                       : "b" + std::to_string(1000 + i);
      std::copy(value.begin(), value.end(), key.begin() + 1);
      if (!unique) EncodeInt32Key(i + 1, std::span(key).subspan(kLongWidth + 1, 4));
      keys.push_back(key);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      tree_->InsertKey(keys[i].data(), static_cast<std::int32_t>(i + 1));
    }
    const auto inserted = RawLeafEntries();
    ASSERT_EQ(inserted.size(), keys.size());
    tree_->FreeAllPages();
    TIndexTreeBuild build(file_, *layout_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::span<std::uint8_t> room = build.AddKey(static_cast<std::int32_t>(i + 1));
      std::copy(keys[i].begin(), keys[i].end(), room.begin());
    }
    ASSERT_TRUE(build.Finish(unique));
    EXPECT_EQ(RawLeafEntries(), inserted);
    EXPECT_TRUE(LeavesHoldTheirCounts());
    EXPECT_TRUE(VerifyRoot(120, 120));
    // The packer stores the pages as built: their sizes and counts read back the same keys.
    WriteAll();
    Reopen();
    EXPECT_EQ(RawLeafEntries(), inserted);
    EXPECT_TRUE(LeavesHoldTheirCounts());
    tree_->FreeAllPages();
  }
}

TEST_F(IndexTreeBuildTest, EqualKeysKeepTheirOrderOrAreRefused) {
  MakeTree({true, kNoCompression, false});
  // Keys 1..300 with key 150 given twice: references 150 and 301.
  std::vector<TTestKey> keys = KeysInOrder(300);
  keys.push_back(keys[149]);
  std::vector<std::size_t> positions(keys.size());
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
  EXPECT_FALSE(Build(keys, positions, true));
  EXPECT_EQ(tree_->RootPage(), 0);
  ASSERT_TRUE(Build(keys, positions, false));
  const auto entries = LeafEntries();
  ASSERT_EQ(entries.size(), 301u);
  EXPECT_EQ(entries[149].second, 150);
  EXPECT_EQ(entries[150].second, 301);
}

}  // namespace
}  // namespace dbe
