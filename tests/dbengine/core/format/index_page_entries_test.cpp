// A page's entry changes write whole slots for keys of every length: the key, then zeros where
// nothing else was set, whatever the slot held before; the neighbours stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/format/index_page.h"
#include "dbengine/core/values/value_bytes.h"
#include "index_file_fixture.h"

namespace dbe {
namespace {

using TBytes = std::vector<std::uint8_t>;

class IndexPageEntriesTest : public IndexFileOnDisk {
 protected:
  static constexpr std::uint8_t kIndex = 1;

  // A key of the length whose bytes tell the entry it was made for.
  static TBytes MakeKey(std::int32_t length, std::int32_t tag) {
    TBytes key(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(tag * 7 + i);
    return key;
  }
  // The slot a plain leaf holds for the key and reference: L + 4 bytes.
  static TBytes Slot(const TBytes& key, std::int32_t reference) {
    TBytes slot = key;
    slot.resize(key.size() + 4, 0);
    WriteInt32LE(reference, std::span(slot).subspan(key.size(), 4));
    return slot;
  }
  static TBytes SlotOf(TPage& page, std::int32_t n) {
    const std::uint8_t* at = page.GetEntryKey(n);
    return TBytes(at, at + page.EntryBytes());
  }
};

// Keys of 1 to 40 bytes cover every way a key is copied (a few bytes, one or two words, more).
// Each slot is first filled with 0xEE bytes so that a byte the change left unwritten shows.
TEST_F(IndexPageEntriesTest, EveryChangeWritesWholeSlotsForKeysOfEveryLength) {
  Create(DefaultPrimaryIndexDescriptor(), {Index("ByCount", {2}, 4, true)});
  for (std::int32_t length = 1; length <= 40; ++length) {
    SCOPED_TRACE("key of " + std::to_string(length));
    TIndexDescriptor index = Index("ByCount", {2}, length, true);
    file_.SetIndexDescriptor(kIndex, index);
    TPage page(file_);
    page.Clear(kIndex);
    page.SetPageType(kRootLeafPage);
    // The model: the slots the page should hold, in entry order.
    std::vector<TBytes> model;
    const auto dirty_room = [&page]() {
      // Room past the entries as a page reused from other entries would hold it.
      const std::int32_t slot = page.EntryBytes();
      page.SetEntryCount(static_cast<std::uint16_t>(page.EntryCount() + 2));
      for (std::int32_t n = page.EntryCount() - 1; n <= page.EntryCount(); ++n) {
        std::fill_n(page.GetEntryKey(n), slot, std::uint8_t{0xEE});
      }
      page.SetEntryCount(static_cast<std::uint16_t>(page.EntryCount() - 2));
    };
    std::int32_t tag = 1;
    for (; tag <= 6; ++tag) {
      dirty_room();
      const TBytes key = MakeKey(length, tag);
      page.AppendEntry(key.data(), 100 + tag);
      model.push_back(Slot(key, 100 + tag));
    }
    // Inserts at the front (the entries before move toward the room left there), in the
    // middle and at the end.
    for (const std::int32_t position : {0, 3, 7}) {
      dirty_room();
      const TBytes key = MakeKey(length, tag);
      std::int32_t at = position;
      page.InsertEntry(key.data(), at);
      page.SetReference(at, 100 + tag);
      model.insert(model.begin() + position, Slot(key, 100 + tag));
      ++tag;
    }
    {
      const TBytes key = MakeKey(length, tag);
      page.SetEntryKey(2, key.data());
      std::copy(key.begin(), key.end(), model[1].begin());
      ++tag;
    }
    // An entry moved both ways, and the first one moved far (through the front room).
    for (const auto& [from, to] : {std::pair{2, 6}, std::pair{8, 3}, std::pair{1, 8}}) {
      const TBytes key = MakeKey(length, tag);
      page.MoveEntry(from, to, key.data(), 100 + tag);
      model.erase(model.begin() + (from - 1));
      model.insert(model.begin() + (to - 1), Slot(key, 100 + tag));
      ++tag;
    }
    ASSERT_EQ(page.EntryCount(), static_cast<std::int32_t>(model.size()));
    for (std::int32_t n = 1; n <= page.EntryCount(); ++n) {
      SCOPED_TRACE("entry " + std::to_string(n));
      EXPECT_EQ(SlotOf(page, n), model[static_cast<std::size_t>(n - 1)]);
    }
  }
}

// Each kind of page keeps slots of its own size; a page with entries given a type of the other
// kind keeps every key and reference, the rest of each new slot zero, and counts one per key.
TEST_F(IndexPageEntriesTest, SlotsFollowThePageKindAndATypeOfTheOtherKindKeepsTheEntries) {
  Create(DefaultPrimaryIndexDescriptor(), {Index("ByCount", {2}, 4, true)});
  constexpr std::int32_t kLength = 9;
  file_.SetIndexDescriptor(kIndex, Index("ByCount", {2}, kLength, true));
  TPage page(file_);
  page.Clear(kIndex);
  page.SetPageType(kRootLeafPage);
  EXPECT_EQ(page.EntryBytes(), kLength + 4);
  std::vector<TBytes> keys;
  for (std::int32_t tag = 1; tag <= 5; ++tag) {
    keys.push_back(MakeKey(kLength, tag));
    page.AppendEntry(keys.back().data(), 100 + tag);
  }
  const auto expect_entries = [&](std::int32_t slot_bytes, std::int32_t count_each) {
    EXPECT_EQ(page.EntryBytes(), slot_bytes);
    ASSERT_EQ(page.EntryCount(), 5);
    for (std::int32_t n = 1; n <= 5; ++n) {
      SCOPED_TRACE("entry " + std::to_string(n));
      TBytes expected = Slot(keys[static_cast<std::size_t>(n - 1)], 100 + n);
      expected.resize(static_cast<std::size_t>(slot_bytes), 0);
      EXPECT_EQ(SlotOf(page, n), expected);
      EXPECT_EQ(page.GetCount(n), count_each);
    }
  };
  page.SetPageType(kRootPage);
  expect_entries(kLength + 8, 0);
  for (std::int32_t n = 1; n <= 5; ++n) page.SetCount(n, 1);
  page.SetPageType(kLeafPage);
  expect_entries(kLength + 4, 1);
  // The same kind keeps the slots as they are.
  page.SetPageType(kRootLeafPage);
  expect_entries(kLength + 4, 1);
}

}  // namespace
}  // namespace dbe
