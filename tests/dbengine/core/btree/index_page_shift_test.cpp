// An entry comes into or leaves a leaf by moving the shorter side of its expanded entries: the
// stored page comes out byte for byte as a page built afresh with the same entries, each change
// touches no byte outside the range it names for the pre-image, and a failed operation that
// moved entries either way puts every page back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_page.h"
#include "index_tree_fixture.h"

namespace dbe {
namespace {

// One change of a leaf: an insert at the 0-based position, or the removal of the entry
// numbered position.
struct TLeafChange {
  bool insert;
  std::int32_t position;
};

class IndexPageShiftTest : public IndexTreeTest {
 protected:
  // A leaf of the tree's index holding the keys in order, each referring to its RecordID.
  void Fill(TPage& page, const std::vector<TTestKey>& keys) {
    page.Clear(kTitleIndex);
    page.SetPageType(kRootLeafPage);
    for (const TTestKey& key : keys) Insert(page, page.EntryCount(), key);
  }
  void Insert(TPage& page, std::int32_t position, const TTestKey& key) {
    page.InsertEntry(Key(key).data(), position);
    page.SetReference(position, key.RecordID);
    page.UpdateCompression(position, true, false);
  }
  void Remove(TPage& page, std::int32_t position) {
    page.UpdateCompression(position, false, false);
    page.DeleteEntry(position);
  }
  std::vector<std::uint8_t> Image(TPage& page) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(file_.GetBufferSize()));
    page.SaveTo(image.data());
    return image;
  }
  // A key between the neighbours of the 0-based position, in the page's order.
  TTestKey Between(const std::vector<TTestKey>& keys, std::int32_t position) const {
    const std::int32_t low_end = settings_.Descending ? 100000 : 0;
    const std::int32_t high_end = settings_.Descending ? 0 : 100000;
    const std::int32_t before = position > 0 ? keys[position - 1].Value : low_end;
    const std::int32_t after =
        position < static_cast<std::int32_t>(keys.size()) ? keys[position].Value : high_end;
    const std::int32_t value = (before + after) / 2;
    return {value, settings_.Unique ? 0 : value};
  }
};

TEST_F(IndexPageShiftTest, ChangedLeavesStoreAsLeavesBuiltAfresh) {
  const TTreeSettings settings[] = {
      {false, kNoCompression, false},
      {true, kLeadingCompression, false},
      {false, kFullCompression, false},
      {false, kTrailingCompression, true},
      {false, kNoCompression, true},
  };
  struct Row {
    const char* name;
    std::vector<TLeafChange> changes;
  };
  const Row rows[] = {
      {"the first removed", {{false, 1}}},
      {"a middle one removed", {{false, 7}}},
      {"the last removed", {{false, 12}}},
      {"one inserted first", {{true, 0}}},
      {"one inserted in the middle", {{true, 6}}},
      {"one inserted last", {{true, 12}}},
      {"the first three removed, then two put back first",
       {{false, 1}, {false, 1}, {false, 1}, {true, 0}, {true, 0}}},
      {"room at the front taken by an insert near it", {{false, 1}, {false, 1}, {true, 3}}},
      {"removals on both sides of the middle", {{false, 3}, {false, 9}, {false, 2}, {false, 8}}},
      {"emptied from the front and filled again",
       {{false, 1}, {false, 1}, {false, 1}, {false, 1}, {false, 1}, {false, 1}, {false, 1},
        {false, 1}, {false, 1}, {false, 1}, {false, 1}, {false, 1}, {true, 0}, {true, 1}}},
      {"front room, then inserts past the middle", {{false, 2}, {true, 9}, {true, 10}, {true, 0}}},
  };
  for (const TTreeSettings& setting : settings) {
    SCOPED_TRACE(testing::Message() << "compression " << int{setting.Compression}
                                    << (setting.Descending ? ", descending" : "")
                                    << (setting.Unique ? ", unique" : ""));
    if (file_.Opened) file_.Close();
    std::filesystem::remove(file_.FileName);
    MakeTree(setting);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      std::vector<TTestKey> keys;
      for (std::int32_t i = 1; i <= 12; ++i) {
        const std::int32_t value = (setting.Descending ? 13 - i : i) * 1000;
        keys.push_back({value, setting.Unique ? 0 : value});
      }
      TPage page(file_);
      Fill(page, keys);
      for (const TLeafChange& change : row.changes) {
        const TPage::TDataRange range =
            change.insert ? page.InsertChanges(change.position) : page.RemoveChanges(change.position);
        const std::vector<std::uint8_t> data_before(page.Data(), page.Data() + page.DataSize);
        if (change.insert) {
          const TTestKey key = Between(keys, change.position);
          Insert(page, change.position, key);
          keys.insert(keys.begin() + change.position, key);
        } else {
          Remove(page, change.position);
          keys.erase(keys.begin() + (change.position - 1));
        }
        // What the pre-image leaves out must be what the change left alone.
        const std::size_t common =
            std::min(data_before.size(), static_cast<std::size_t>(page.DataSize));
        for (std::size_t at = 0; at < common; ++at) {
          if (static_cast<std::int32_t>(at) >= range.From && static_cast<std::int32_t>(at) < range.To) {
            continue;
          }
          ASSERT_EQ(page.Data()[at], data_before[at]) << "byte " << at << " outside the range";
        }
      }
      TPage fresh(file_);
      Fill(fresh, keys);
      EXPECT_EQ(page.EntryCount(), fresh.EntryCount());
      EXPECT_EQ(page.CompressedSize(), fresh.CompressedSize());
      EXPECT_EQ(Image(page), Image(fresh));
      for (std::int32_t n = 1; n <= page.EntryCount(); ++n) {
        EXPECT_EQ(Decode(page.GetEntryKey(n)), keys[static_cast<std::size_t>(n - 1)]);
        EXPECT_EQ(page.GetReference(n), keys[static_cast<std::size_t>(n - 1)].RecordID);
      }
    }
  }
}

// Keys taken from the front of leaves leave room there that later inserts fill: an operation
// that does either and fails puts every page back, byte for byte and flag for flag.
TEST_F(IndexPageShiftTest, AFailedOperationOnLeavesWithFrontRoomPutsEveryPageBack) {
  struct Row {
    const char* name;
    TTreeSettings settings;
    std::function<void()> change;
  };
  // Values counted from the front of the index's order: a descending index starts at the top.
  const auto front = [this](std::int32_t value) {
    return settings_.Descending ? 800 - value : value;
  };
  const auto remove = [this, front](std::int32_t value) {
    tree_->DeleteKey(Key({front(value), front(value)}).data());
  };
  const auto insert = [this, front](std::int32_t value) {
    tree_->InsertKey(Key({front(value), front(value)}).data(), front(value));
  };
  const TTreeSettings plain{};
  const TTreeSettings compressed{false, kFullCompression, false};
  const TTreeSettings descending{false, kLeadingCompression, true};
  const auto put_back_first = [&] {
    insert(2);
    insert(4);
  };
  const auto removed_first = [&] {
    remove(7);
    remove(9);
  };
  const auto both = [&] {
    remove(7);
    insert(8);
    insert(2);
    remove(11);
  };
  const Row rows[] = {
      {"keys put back at the front", plain, put_back_first},
      {"the same on a compressed index", compressed, put_back_first},
      {"on a descending index", descending, put_back_first},
      {"more keys taken from the front", plain, removed_first},
      {"the same on a compressed index", compressed, removed_first},
      {"removals and inserts about the front", plain, both},
      {"the same on a descending index", descending, both},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (file_.Opened) file_.Close();
    std::filesystem::remove(file_.FileName);
    MakeTree(row.settings);
    for (std::int32_t value = 1; value <= 800; value += 2) insert(value);
    // Room at the front of the first leaf, from an operation that went through.
    for (const std::int32_t value : {1, 3, 5}) remove(value);
    file_.FlushBuffers();
    insert(14);  // a change since the last write, as a cache holds them mid-run
    const std::int32_t root = tree_->RootPage();
    const std::vector<TPageState> before = PageStates(true);

    file_.BeginPreImages();
    row.change();
    file_.RollbackPreImages();

    EXPECT_EQ(tree_->RootPage(), root);
    EXPECT_EQ(PageStates(true), before);
    EXPECT_TRUE(VerifyRoot(398, 1000));
    EXPECT_TRUE(LeavesHoldTheirCounts());
  }
}

}  // namespace
}  // namespace dbe
