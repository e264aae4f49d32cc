// A write operation on the index file that fails puts every page of the tree back exactly as it
// found it (entries, header, counts, modified and queued flags, and the disk), whatever the tree
// changed: counts alone on the way down, a leaf's entries from the new key on, separators,
// splits, a refused or removed key, and with the pages written out or dropped from the cache
// half-way; an insert taken back by its entry alone at every position of a leaf.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "index_tree_fixture.h"
#include "support/file_bytes.h"

namespace dbe {
namespace {

enum class TMidway { kNothing, kFlush, kClearCache };

class IndexTreeRollbackTest : public IndexTreeTest {
 protected:
  std::vector<char> FileBytes() const {
    return testing_support::ReadFileBytesAs<std::vector<char>>(file_.FileName);
  }
};

TEST_F(IndexTreeRollbackTest, AFailedOperationLeavesEveryPageAsItWas) {
  struct Row {
    const char* name;
    TTreeSettings settings;
    std::function<void()> change;
    TMidway midway;
    bool clean_first;  // everything written before the operation, so the disk can be compared
  };
  const auto insert = [this](std::int32_t value) {
    return [this, value] { tree_->InsertKey(Key({value, value}).data(), value); };
  };
  const auto refused = [this] {
    EXPECT_FALSE(tree_->InsertNewKey(Key({401, 0}).data(), 9000));
  };
  const auto removed = [this] { tree_->DeleteKey(Key({401, 401}).data()); };
  const auto removed_first = [this] { tree_->DeleteKey(Key({1, 1}).data()); };
  // Pages are found without keeping one: a page the walk kept would hide one a change forgets.
  const auto read = [this](std::int32_t number) {
    return TIndexPageHandle::ReadKeepingNothing(file_, kTitleIndex, number);
  };
  const auto first_leaf = [this, read] {
    std::int32_t number = tree_->RootPage();
    for (std::int32_t depth = 0; depth < kMaxTreeDepth; ++depth) {
      const TIndexPageHandle page = read(number);
      if (IsLeafPageType(page->PageType())) break;
      number = page->GetReference(1);
    }
    return number;
  };
  const auto removed_first_of_second_leaf = [this, read, first_leaf] {
    const std::int32_t number = first_leaf();
    std::vector<std::uint8_t> key;
    {
      const TIndexPageHandle second = read(read(number)->NextPage());
      const std::uint8_t* first = second->GetEntryKey(1);
      key.assign(first, first + layout_->KeySize());
    }
    tree_->DeleteKey(key.data());
  };
  const auto removed_then_inserted = [this] {
    tree_->DeleteKey(Key({401, 401}).data());
    tree_->InsertKey(Key({400, 400}).data(), 400);
    tree_->DeleteKey(Key({399, 399}).data());
  };
  const auto replaced = [this](std::int32_t old_value, std::int32_t new_value) {
    return [this, old_value, new_value] {
      tree_->ReplaceKey(Key({old_value, old_value}).data(), Key({new_value, old_value}).data(),
                        old_value);
    };
  };
  // The first leaf's first key (title 1) to just before its last, past the entries after it.
  const auto first_replaced_to_the_end = [this, read, first_leaf] {
    const std::int32_t number = first_leaf();
    std::int32_t last = 0;
    {
      const TIndexPageHandle leaf = read(number);
      last = Decode(leaf->GetEntryKey(leaf->EntryCount())).Value;
    }
    tree_->ReplaceKey(Key({1, 1}).data(), Key({last - 1, 1}).data(), 1);
  };
  const auto leaves_emptied = [this] {
    for (std::int32_t value = 1; value <= 399; value += 2) {
      tree_->DeleteKey(Key({value, value}).data());
    }
  };
  const auto splits = [this] {
    for (std::int32_t value = 1; value <= 60; ++value) {
      tree_->InsertKey(Key({600, value}).data(), value);
    }
  };
  const auto appended = [this] {
    EXPECT_TRUE(tree_->AppendLastKey(Key({5000, 5000}).data(), 5000));
  };
  const TTreeSettings plain{};
  const TTreeSettings unique{true, kNoCompression, false};
  const TTreeSettings compressed{false, kFullCompression, false};
  const Row rows[] = {
      {"a key inside a leaf: counts alone above it", plain, insert(402), TMidway::kNothing, false},
      {"the same on a compressed index", compressed, insert(402), TMidway::kNothing, false},
      {"a key below every other: separators too", plain, insert(0), TMidway::kNothing, false},
      {"keys that split a leaf", plain, splits, TMidway::kNothing, false},
      {"keys that split a compressed leaf", compressed, splits, TMidway::kNothing, false},
      {"a refused key: counts up and down again", unique, refused, TMidway::kNothing, false},
      {"a removed key", plain, removed, TMidway::kNothing, false},
      {"a key appended after the last", plain, appended, TMidway::kNothing, false},
      {"the first key removed: separators too", plain, removed_first, TMidway::kNothing, false},
      {"a later leaf's first key removed: its separator", plain, removed_first_of_second_leaf,
       TMidway::kNothing, false},
      {"removals and an insert in one leaf", plain, removed_then_inserted, TMidway::kNothing,
       false},
      {"the same on a compressed index", compressed, removed_then_inserted, TMidway::kNothing,
       false},
      {"removals that empty leaves", plain, leaves_emptied, TMidway::kNothing, false},
      {"removed and written out half-way", plain, removed_then_inserted, TMidway::kFlush, true},
      {"a key replaced in its leaf", plain, replaced(407, 402), TMidway::kNothing, false},
      {"a key replaced further on in its leaf", plain, replaced(403, 416), TMidway::kNothing,
       false},
      {"the first key replaced further on in its leaf", plain, replaced(1, 6), TMidway::kNothing,
       false},
      {"the first key replaced to the end of its leaf", plain, first_replaced_to_the_end,
       TMidway::kNothing, false},
      {"a key replaced into another subtree", plain, replaced(401, 1101), TMidway::kNothing,
       false},
      {"the same on a compressed index", compressed, replaced(401, 1101), TMidway::kNothing,
       false},
      {"written out half-way", plain, insert(402), TMidway::kFlush, true},
      {"split and written out half-way", plain, splits, TMidway::kFlush, true},
      // Dropping the cache loses what was not written: only a clean start can be compared.
      {"dropped from the cache half-way", plain, insert(402), TMidway::kClearCache, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (file_.Opened) file_.Close();
    std::filesystem::remove(file_.FileName);
    MakeTree(row.settings);
    const std::int32_t id_step = row.settings.Unique ? 0 : 1;
    for (std::int32_t value = 1; value <= 1200; value += 2) {
      tree_->InsertKey(Key({value, value * id_step}).data(), value);
    }
    if (row.clean_first) {
      WriteAll();
    } else {
      // Some pages clean, some changed since the last write, as a cache holds them mid-run.
      file_.FlushBuffers();
      for (std::int32_t value = 1000; value <= 1100; value += 2) {
        tree_->InsertKey(Key({value, value * id_step}).data(), value);
      }
    }
    const std::int32_t root = tree_->RootPage();
    const std::vector<TPageState> before = PageStates(true);
    const std::vector<char> disk_before = FileBytes();

    file_.BeginPreImages();
    row.change();
    if (row.midway == TMidway::kFlush) file_.FlushBuffers();
    if (row.midway == TMidway::kClearCache) file_.ClearBuffers();
    file_.RollbackPreImages();

    EXPECT_EQ(tree_->RootPage(), root);
    EXPECT_EQ(PageStates(row.midway != TMidway::kClearCache), before);
    if (row.clean_first) {
      EXPECT_EQ(FileBytes(), disk_before);
    }
  }
}

// A leaf taking a key that the operation had not changed yet notes the new entry alone; the
// rollback takes it out again, at whatever position it went, whatever followed the insert in
// the operation, and from a cache of one page too. Each key is taken back from the same tree,
// so a rollback that leaves anything behind also shows in the later positions.
TEST_F(IndexTreeRollbackTest, AnInsertTakenBackAtEveryPositionOfALeaf) {
  struct Row {
    const char* name;
    TTreeSettings settings;
    std::int32_t cache_pages;  // 0: the default cache
    bool second_key;           // another key into the same leaf first
    TMidway midway;
    bool clean_first;
  };
  const TTreeSettings plain{};
  const TTreeSettings compressed{false, kFullCompression, false};
  const TTreeSettings descending{false, kNoCompression, true};
  const TTreeSettings compressed_descending{false, kFullCompression, true};
  const Row rows[] = {
      {"plain", plain, 0, false, TMidway::kNothing, false},
      {"compressed", compressed, 0, false, TMidway::kNothing, false},
      {"descending", descending, 0, false, TMidway::kNothing, false},
      {"compressed and descending", compressed_descending, 0, false, TMidway::kNothing, false},
      {"after another key into the leaf", plain, 0, true, TMidway::kNothing, false},
      {"the same compressed", compressed, 0, true, TMidway::kNothing, false},
      {"written out half-way", plain, 0, false, TMidway::kFlush, true},
      {"compressed, written out half-way", compressed, 0, false, TMidway::kFlush, true},
      {"dropped from the cache half-way", compressed, 0, false, TMidway::kClearCache, true},
      {"a cache of one page", plain, 1, false, TMidway::kNothing, true},
      {"the same compressed and descending", compressed_descending, 1, false, TMidway::kNothing,
       true},
      {"a cache of one page, another key first", compressed, 1, true, TMidway::kNothing, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (file_.Opened) file_.Close();
    std::filesystem::remove(file_.FileName);
    MakeTree(row.settings);
    if (row.cache_pages > 0) {
      const std::int64_t per_page =
          file_.GetBufferDataSize() + static_cast<std::int64_t>(sizeof(TPage));
      engine_.MaxIndexBufferSize = static_cast<std::int32_t>(row.cache_pages * per_page);
      file_.Exclusive = true;
      file_.ResetBuffers();
      file_.TrimBuffers();
    }
    std::int32_t keys = 0;
    for (std::int32_t value = 1; value <= 1200; value += 2, ++keys) {
      tree_->InsertKey(Key({value, value}).data(), value);
    }
    if (row.clean_first) {
      WriteAll();
    } else {
      // The leaf tested among the changed pages, written or not, as a cache holds them mid-run.
      file_.FlushBuffers();
      tree_->InsertKey(Key({5, 7000}).data(), 7000);
      tree_->InsertKey(Key({1001, 7001}).data(), 7001);
      keys += 2;
    }
    std::vector<TTestKey> entries;
    {
      const TIndexPageHandle leaf(file_, kTitleIndex, FirstLeaf());
      for (std::int32_t n = 1; n <= leaf->EntryCount(); ++n) {
        entries.push_back(Decode(leaf->GetEntryKey(n)));
      }
    }
    const std::int32_t root = tree_->RootPage();
    const bool with_flags = row.midway != TMidway::kClearCache && row.cache_pages == 0;
    const std::vector<TPageState> before = PageStates(with_flags);
    const std::vector<char> disk_before = FileBytes();

    for (std::size_t position = 0; position <= entries.size(); ++position) {
      SCOPED_TRACE("after entry " + std::to_string(position));
      // Right after its entry: the same title, the next RecordID; before the first, the one
      // before.
      const TTestKey key = position == 0
                               ? TTestKey{entries[0].Value, entries[0].RecordID - 1}
                               : TTestKey{entries[position - 1].Value,
                                          entries[position - 1].RecordID + 1};
      file_.BeginPreImages();
      if (row.second_key) {
        const TTestKey& last = entries.back();
        tree_->InsertKey(Key({last.Value, last.RecordID + 2}).data(), 8000);
      }
      tree_->InsertKey(Key(key).data(), 9000);
      if (row.midway == TMidway::kFlush) file_.FlushBuffers();
      if (row.midway == TMidway::kClearCache) file_.ClearBuffers();
      file_.RollbackPreImages();

      EXPECT_EQ(tree_->RootPage(), root);
      EXPECT_EQ(PageStates(with_flags), before);
      if (row.clean_first) {
        EXPECT_EQ(FileBytes(), disk_before);
      }
      EXPECT_TRUE(VerifyRoot(keys, 10000));
      EXPECT_TRUE(LeavesHoldTheirCounts());
    }
  }
}

// Operation after operation over a tree of many pages, each rolled back: the counts its inserts
// and removals change on the way down (the same counts twice where two keys go the same way),
// the leaves' entries and any splits all go back, in a default cache and in one of a single
// page that writes the changes out as it goes. Each operation starts from the last one's
// rollback, so anything one leaves behind also shows in the next.
TEST_F(IndexTreeRollbackTest, OperationsOverManyPagesEachRollBackEveryByte) {
  struct Row {
    const char* name;
    TTreeSettings settings;
    std::int32_t cache_pages;  // 0: the default cache
    std::int32_t keys;
  };
  const TTreeSettings plain{};
  const TTreeSettings compressed{false, kFullCompression, false};
  const Row rows[] = {
      {"two levels", plain, 0, 600},
      {"three levels", plain, 0, 6000},
      {"three levels, compressed", compressed, 0, 6000},
      {"two levels, a cache of one page", plain, 1, 600},
      {"three levels, a cache of one page", plain, 1, 6000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (file_.Opened) file_.Close();
    std::filesystem::remove(file_.FileName);
    MakeTree(row.settings);
    if (row.cache_pages > 0) LimitCache(row.cache_pages);
    for (std::int32_t n = 1; n <= row.keys; ++n) {
      tree_->InsertKey(Key({2 * n - 1, 2 * n - 1}).data(), 2 * n - 1);
    }
    WriteAll();
    const std::int32_t root = tree_->RootPage();
    const bool with_flags = row.cache_pages == 0;
    const std::vector<TPageState> before = PageStates(with_flags);
    const std::vector<char> disk_before = FileBytes();

    for (std::int32_t op = 0; op < 24; ++op) {
      SCOPED_TRACE("operation " + std::to_string(op));
      // Spread over the tree: a new key, one beside it, a removal elsewhere, a key in between.
      const std::int32_t at = 2 * ((op * 617) % row.keys) + 2;
      const std::int32_t gone = 2 * ((op * 389 + 101) % row.keys) + 1;
      file_.BeginPreImages();
      tree_->InsertKey(Key({at, at}).data(), at);
      tree_->InsertKey(Key({at, at + 1}).data(), at + 1);
      tree_->DeleteKey(Key({gone, gone}).data());
      if (op % 3 == 0) {
        // Enough in one leaf to split it.
        for (std::int32_t extra = 2; extra <= 40; ++extra) {
          tree_->InsertKey(Key({at, at + extra}).data(), at + extra);
        }
      }
      file_.RollbackPreImages();

      EXPECT_EQ(tree_->RootPage(), root);
      EXPECT_EQ(PageStates(with_flags), before);
      EXPECT_EQ(FileBytes(), disk_before);
      EXPECT_TRUE(VerifyRoot(row.keys, 100000));
    }
    EXPECT_TRUE(LeavesHoldTheirCounts());
  }
}

}  // namespace
}  // namespace dbe
