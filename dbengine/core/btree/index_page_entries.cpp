/*
 * Copies entries as whole fixed-size slots, numbered from 1, and after each change of the entry
 * count has the page work out its compressed size again; the caller makes sure the slots fit.
 */
#include "dbengine/core/btree/index_page_entries.h"

#include <cstring>

namespace dbe {
namespace {

std::size_t SlotBytes(const TPage& page) {
  return static_cast<std::size_t>(page.EntryBytes());
}

}  // namespace

std::vector<std::uint8_t> CopyPageEntries(TPage& page, std::int32_t first, std::int32_t count) {
  if (count <= 0) return {};
  const std::uint8_t* start = page.GetEntryKey(first);
  return std::vector<std::uint8_t>(start, start + count * SlotBytes(page));
}

void SetPageEntries(TPage& page, const std::vector<std::uint8_t>& entries) {
  // The bytes must be whole slots of this page's size: 60 bytes at 20 a slot give 3 entries.
  const std::size_t count = entries.size() / SlotBytes(page);
  page.SetEntryCount(static_cast<std::uint16_t>(count));
  if (count > 0) std::memcpy(page.GetEntryKey(1), entries.data(), entries.size());
  page.ComputeCompressedSize();
}

void AddPageEntries(TPage& page, const std::vector<std::uint8_t>& entries, bool at_front) {
  std::vector<std::uint8_t> all = CopyPageEntries(page, 1, page.EntryCount());
  // Works on a copy, since prepending shifts every entry already in the page.
  all.insert(at_front ? all.begin() : all.end(), entries.begin(), entries.end());
  SetPageEntries(page, all);
}

void SplitPageEntries(TPage& from, std::int32_t first, TPage& to) {
  // With 10 entries and first 7, entries 7 to 10 move and 6 stay; first 11 changes neither page.
  const std::int32_t count = from.EntryCount() - first + 1;
  if (count <= 0) return;
  to.SetEntryCount(static_cast<std::uint16_t>(count));
  // Both pages must share one slot size.
  std::memcpy(to.GetEntryKey(1), from.GetEntryKey(first),
              static_cast<std::size_t>(count) * SlotBytes(from));
  to.RecountCompressedSize(1);
  from.SetEntryCount(static_cast<std::uint16_t>(first - 1));
  from.RecountCompressedSize(0);
}

void TruncatePageEntries(TPage& page, std::int32_t count) {
  page.SetEntryCount(static_cast<std::uint16_t>(count));
  page.ComputeCompressedSize();
}

}  // namespace dbe
