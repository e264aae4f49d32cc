// The consistency tests of table verification. They read pages but change none, report a
// fault as false and never raise for what they test.
#include <vector>

#include "dbengine/core/btree/index_page_entries.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

// Takes the way a lookup takes and tests each link on it: a child's first key must equal the
// separator that led there. True only when the leaf holds exactly this key with this record
// number; an empty tree gives false.
bool TIndexTree::VerifyKeyEntry(const std::uint8_t* key, std::int32_t record_number) {
  try {
    std::int32_t number = RootPage();
    if (number == 0) return false;
    const std::uint8_t* separator = nullptr;
    std::vector<std::uint8_t> separator_key;
    // The bound ends a descent that damaged references would send round in a circle.
    for (std::int32_t level = 0; level < kMaxTreeDepth; ++level) {
      TIndexPageHandle page = ReadPage(number);
      if (separator != nullptr && Compare(page->GetEntryKey(1), separator) != 0) return false;
      if (IsLeafPageType(page->PageType())) {
        bool exact = false;
        const std::int32_t position = SearchLeaf(*page, key, exact);
        return exact && page->GetReference(position) == record_number;
      }
      const std::int32_t position = SearchInner(*page, key);
      // The page's handle ends with this turn of the loop, so the separator is copied out for the
      // test against the child's first key.
      separator_key = CopyPageEntries(*page, position, 1);
      separator = separator_key.data();
      number = page->GetReference(position);
    }
  } catch (const ELEDRAEngineError&) {
  }
  return false;
}

// A null first_key skips the first-key test of the starting page only; below it each parent entry
// supplies one.
bool TIndexTree::VerifyIndexPage(std::int32_t page_number, const std::uint8_t* first_key,
                                 std::int32_t expected_count, std::int32_t record_slots) {
  // Indexed by page number, with slot 0 unused: a last buffer number of 10 gives 11 flags, and
  // page 11 is refused.
  std::vector<bool> visited(static_cast<std::size_t>(file_.GetLastBufferNumber()) + 1, false);
  std::vector<std::uint8_t> last_key;
  bool has_last_key = false;
  try {
    return VerifySubtree(page_number, first_key, expected_count, record_slots, 0, visited,
                         last_key, has_last_key);
  } catch (const ELEDRAEngineError&) {
    return false;
  }
}

// Goes depth first in entry order, so last_key passes from each leaf to the next one; the first
// fault ends the whole walk.
bool TIndexTree::VerifySubtree(std::int32_t page_number, const std::uint8_t* first_key,
                               std::int32_t expected_count, std::int32_t record_slots,
                               std::int32_t depth, std::vector<bool>& visited,
                               std::vector<std::uint8_t>& last_key, bool& has_last_key) {
  // Tested before the page is read: a page reached twice, through a loop or from two parents, is a
  // fault.
  if (depth >= kMaxTreeDepth || page_number < 1 ||
      page_number >= static_cast<std::int32_t>(visited.size()) || visited[page_number]) {
    return false;
  }
  visited[page_number] = true;
  TIndexPageHandle page = ReadPage(page_number);
  if (first_key != nullptr && Compare(page->GetEntryKey(1), first_key) != 0) return false;
  const std::int32_t entries = page->EntryCount();
  std::int64_t keys = 0;
  if (IsLeafPageType(page->PageType())) {
    for (std::int32_t n = 1; n <= entries; ++n) {
      const std::int32_t reference = page->GetReference(n);
      if (reference < 1 || reference > record_slots) return false;
      // Keys ascend across the whole level, leaf after leaf.
      if (has_last_key && Compare(last_key.data(), page->GetEntryKey(n)) >= 0) return false;
      last_key = CopyPageEntries(*page, n, 1);
      has_last_key = true;
    }
    keys = entries;
  } else {
    for (std::int32_t n = 1; n <= entries; ++n) {
      const std::vector<std::uint8_t> separator = CopyPageEntries(*page, n, 1);
      // The stored count becomes what the child must add up to: entries counting 3 and 4 need 7 in
      // the entry above. The sum is 64 bits wide, so damaged counts cannot overflow it.
      const std::int32_t count = page->GetCount(n);
      if (!VerifySubtree(page->GetReference(n), separator.data(), count, record_slots, depth + 1,
                         visited, last_key, has_last_key)) {
        return false;
      }
      keys += count;
    }
  }
  return page->Format().NoKeyStatistics || keys == expected_count;
}

}  // namespace dbe
