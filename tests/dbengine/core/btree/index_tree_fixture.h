// An index file on disk with one secondary index over Title VARCHAR(20) whose settings a test
// chooses, its key layout and B-tree, and helpers that make keys from a number (the title
// "k" + seven digits, or NULL) and read the keys of the leaf level back in order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/format/index_page_layout.h"
#include "dbengine/core/values/key_encoding.h"
#include "index_file_fixture.h"

namespace dbe {

// A page of the tree as two trees or two moments are compared: header, entry bytes and the
// cache's flags.
struct TPageState {
  std::int32_t Number = 0;
  std::uint8_t Type = 0;
  std::int32_t Entries = 0;
  std::int32_t Prev = 0;
  std::int32_t Next = 0;
  std::int32_t CompressedSize = 0;
  std::int32_t TotalKeys = 0;
  std::vector<std::uint8_t> Data;
  bool Modified = false;
  bool Queued = false;
  bool operator==(const TPageState&) const = default;
};

struct TTreeSettings {
  bool Unique = false;
  std::uint8_t Compression = kNoCompression;
  bool Descending = false;
  bool NoCounts = false;  // the index keeps no key statistics
};

// A key as the test sees it: the title number (-1 for NULL) and the RecordID suffix.
struct TTestKey {
  std::int32_t Value = 0;
  std::int32_t RecordID = 0;
  bool operator==(const TTestKey&) const = default;
};

class IndexTreeTest : public IndexFileOnDisk {
 protected:
  static constexpr std::uint8_t kTitleIndex = 1;
  static constexpr std::int32_t kRecordSize = 64;

  void MakeTree(const TTreeSettings& settings) {
    settings_ = settings;
    fields_[0].Offset = 25;
    fields_[0].PhysicalSize = 21;
    fields_[1].Offset = 47;
    fields_[1].PhysicalSize = 4;
    TIndexDescriptor title = Index("ByTitle", {1}, settings.Unique ? 22 : 26, settings.Unique);
    title.Compression = settings.Compression;
    title.DescendingFields[0] = settings.Descending;
    title.NoKeyStatistics = settings.NoCounts;
    Create(DefaultPrimaryIndexDescriptor(), {title});
    layout_ = TKeyLayout::Make(kTitleIndex, file_.GetIndexDescriptor(kTitleIndex), fields_,
                               kRecordSize, 0);
    ASSERT_TRUE(layout_.has_value());
    tree_.emplace(file_, *layout_);
  }

  std::vector<std::uint8_t> Key(const TTestKey& key) const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(layout_->KeySize()), 0);
    if (key.Value >= 0) {
      bytes[0] = 1;
      std::snprintf(reinterpret_cast<char*>(bytes.data() + 1), 21, "k%07d", key.Value);
    }
    if (!settings_.Unique) EncodeInt32Key(key.RecordID, std::span(bytes).subspan(22, 4));
    return bytes;
  }

  // The keys 1..count in the index's order, each with its number as RecordID and reference.
  std::vector<TTestKey> KeysInOrder(std::int32_t count) const {
    std::vector<TTestKey> keys;
    for (std::int32_t i = 1; i <= count; ++i) {
      const std::int32_t value = settings_.Descending ? count + 1 - i : i;
      keys.push_back({value, settings_.Unique ? 0 : i});
    }
    return keys;
  }

  // The cache keeps to pages pages where it can (0: the engine's default, which holds every
  // page): an exclusive file writes pages out to make room, so that even changed pages leave it.
  void LimitCache(std::int32_t pages) {
    if (pages == 0) return;
    const std::int64_t per_page =
        file_.GetBufferDataSize() + static_cast<std::int64_t>(sizeof(TPage));
    engine_.MaxIndexBufferSize = static_cast<std::int32_t>(pages * per_page);
    file_.Exclusive = true;
    file_.ResetBuffers();
    file_.TrimBuffers();
  }

  std::int32_t PinnedPages() const {
    std::int32_t pinned = 0;
    for (const TBuffer* b = file_.Head(); b != nullptr; b = b->Next) {
      pinned += b->PinCount > 0 ? 1 : 0;
    }
    return pinned;
  }

  // The leftmost leaf: the first reference of each inner page down from the root.
  std::int32_t FirstLeaf() {
    std::int32_t number = tree_->RootPage();
    while (true) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      if (IsLeafPageType(page->PageType())) return number;
      number = page->GetReference(1);
    }
  }

  TTestKey Decode(const std::uint8_t* bytes) const {
    TTestKey key{-1, 0};
    if (bytes[0] != 0) key.Value = std::atoi(reinterpret_cast<const char*>(bytes + 2));
    if (!settings_.Unique) {
      const std::uint32_t raw = (std::uint32_t{bytes[22]} << 24) | (std::uint32_t{bytes[23]} << 16) |
                                (std::uint32_t{bytes[24]} << 8) | bytes[25];
      key.RecordID = static_cast<std::int32_t>(raw ^ 0x80000000u);
    }
    return key;
  }

  // The keys and references of the leaf level, walked from the leftmost leaf along the links.
  std::vector<std::pair<TTestKey, std::int32_t>> LeafEntries() {
    std::vector<std::pair<TTestKey, std::int32_t>> entries;
    std::int32_t number = tree_->RootPage();
    if (number == 0) return entries;
    while (true) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      if (IsLeafPageType(page->PageType())) break;
      number = page->GetReference(1);
    }
    for (std::int32_t steps = 0; number != 0 && steps <= file_.GetLastBufferNumber(); ++steps) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
        entries.emplace_back(Decode(page->GetEntryKey(n)), page->GetReference(n));
      }
      number = page->NextPage();
    }
    return entries;
  }

  // Every leaf holds the counts its keys give each entry, and their stored sizes summed as its
  // compressed size, however its entries came there (inserts, splits, merges, removals).
  bool LeavesHoldTheirCounts() {
    std::int32_t number = tree_->RootPage();
    if (number == 0) return true;
    for (std::int32_t depth = 0; depth < kMaxTreeDepth; ++depth) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      if (IsLeafPageType(page->PageType())) break;
      number = page->GetReference(1);
    }
    for (std::int32_t steps = 0; number != 0 && steps <= file_.GetLastBufferNumber(); ++steps) {
      TIndexPageHandle page(file_, kTitleIndex, number);
      const TPageFormat& format = page->Format();
      const bool compressed = IsCompressedLeaf(format, page->PageType());
      std::int32_t size = 0;
      for (std::int32_t n = 1; compressed && n <= page->EntryCount(); ++n) {
        const std::uint8_t* entry = page->GetEntryKey(n);
        const TEntryCounts counts =
            ComputeEntryCounts(format, n > 1 ? page->GetEntryKey(n - 1) : nullptr, entry);
        if (entry[LeadingCountOffset(format)] != counts.Leading ||
            entry[TrailingCountOffset(format)] != counts.Trailing) {
          return false;
        }
        size += StoredEntryBytes(format, page->PageType(), counts.Leading, counts.Trailing);
      }
      if (page->CompressedSize() != size) return false;
      number = page->NextPage();
    }
    return true;
  }

  // Every page of the tree, from the root down; with flags, also the cache's state of each.
  // Without the front room, a page's data starts at its first entry: the room removals and
  // inserts leave before it is read by nothing and never stored.
  std::vector<TPageState> PageStates(bool with_flags, bool with_front_room = true) {
    std::vector<TPageState> pages;
    std::deque<std::int32_t> waiting;
    if (tree_->RootPage() != 0) waiting.push_back(tree_->RootPage());
    while (!waiting.empty()) {
      TIndexPageHandle page(file_, kTitleIndex, waiting.front());
      waiting.pop_front();
      TPageState& state = pages.emplace_back();
      state.Number = page.Number();
      state.Type = page->PageType();
      state.Entries = page->EntryCount();
      state.Prev = page->PrevPage();
      state.Next = page->NextPage();
      state.CompressedSize = page->CompressedSize();
      state.TotalKeys = page->TotalKeys();
      const std::int32_t from =
          with_front_room || page->EntryCount() == 0 ? 0 : page->EntryOffset(1);
      state.Data.assign(page->Data() + from, page->Data() + page->DataSize);
      if (with_flags) {
        state.Modified = page->Modified;
        state.Queued = page->Queued;
      }
      if (IsLeafPageType(page->PageType())) continue;
      for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
        waiting.push_back(page->GetReference(n));
      }
    }
    return pages;
  }

  bool VerifyRoot(std::int32_t expected_keys, std::int32_t record_slots) {
    const std::int32_t root = tree_->RootPage();
    if (root == 0) return expected_keys == 0;
    return tree_->VerifyIndexPage(root, nullptr, expected_keys, record_slots);
  }
  // The leaf level holds exactly the model's keys (in any order), each pointing at its record
  // as its RecordID says, no page stays pinned, and the tree's counts and separators hold.
  void ExpectTreeHolds(std::vector<TTestKey> model, std::int32_t record_slots) {
    std::sort(model.begin(), model.end(), [](const TTestKey& a, const TTestKey& b) {
      return a.Value != b.Value ? a.Value < b.Value : a.RecordID < b.RecordID;
    });
    EXPECT_EQ(PinnedPages(), 0);
    std::vector<TTestKey> keys;
    for (const auto& [key, reference] : LeafEntries()) {
      EXPECT_EQ(reference, key.RecordID);
      keys.push_back(key);
    }
    EXPECT_EQ(keys, model);
    EXPECT_TRUE(VerifyRoot(static_cast<std::int32_t>(model.size()), record_slots));
  }


  TTreeSettings settings_;
  std::optional<TKeyLayout> layout_;
  std::optional<TIndexTree> tree_;
};

}  // namespace dbe
