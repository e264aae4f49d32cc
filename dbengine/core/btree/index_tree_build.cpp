#include "dbengine/core/btree/index_tree_build.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page_layout.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

TIndexTreeBuild::TIndexTreeBuild(TIndexFile& file, const TKeyLayout& layout)
    : file_(file), layout_(layout), key_size_(static_cast<std::size_t>(layout.KeySize())) {}

void TIndexTreeBuild::Reserve(std::size_t keys) {
  keys_.resize(std::max(keys_.size(), keys * key_size_));
  references_.reserve(keys);
}

void TIndexTreeBuild::Grow(std::size_t at) {
  keys_.resize(std::max(keys_.size() * 2, at + key_size_));
}

namespace {

// Whether the keys order as their bytes reversed: every field descends, none is a text the
// locale orders, and no ascending RecordID suffix follows (a unique index has none). Fields
// have fixed widths, so comparing them one by one is comparing the whole key at once.
bool OrdersAsReversedBytes(const TKeyLayout& layout) {
  if (layout.IsTextIndex() || !layout.Unique()) return false;
  return std::ranges::all_of(layout.Fields(), [&layout](const TKeyField& field) {
    return field.Descending && !(layout.Locale() != 0 && field.IsString);
  });
}

}  // namespace

bool TIndexTreeBuild::Finish(bool refuse_equal) {
  if (references_.empty()) return true;
  std::vector<TLevelEntry> level;
  level.reserve(references_.size());
  for (std::size_t n = 0; n < references_.size(); ++n) level.push_back({Key(n), references_[n], 1});
  const std::int32_t size = layout_.KeySize();
  // Sorts the entries and looks for equal neighbours with one comparison, made once per path
  // so that neither pays for the other's test on every pair.
  const auto order = [&](const auto compare) {
    const auto before = [compare](const TLevelEntry& a, const TLevelEntry& b) {
      return compare(a.Key, b.Key) < 0;
    };
    // Rows mostly come in key order already: a sort only where they do not.
    if (!std::is_sorted(level.begin(), level.end(), before)) {
      std::stable_sort(level.begin(), level.end(), before);
    }
    const auto equal = [compare](const TLevelEntry& a, const TLevelEntry& b) {
      return compare(a.Key, b.Key) == 0;
    };
    return !refuse_equal || std::adjacent_find(level.begin(), level.end(), equal) == level.end();
  };
  const bool distinct =
      OrdersAsReversedBytes(layout_)
          ? order([size](const std::uint8_t* a, const std::uint8_t* b) {
              // The same sign as the layout's comparison, straight from the bytes.
              return std::memcmp(b, a, static_cast<std::size_t>(size));
            })
          : order([this, size](const std::uint8_t* a, const std::uint8_t* b) {
              return layout_.CompareKeys(a, b, size);
            });
  if (!distinct) return false;
  if (file_.GetRootPage(layout_.IndexNumber()) != 0) file_.RaiseCorrupt();
  file_.NoteKeyChange();
  bool leaves = true;
  do {
    level = BuildLevel(level, leaves);
    leaves = false;
  } while (level.size() > 1);
  file_.SetRootPage(layout_.IndexNumber(), level.front().Reference);
  return true;
}

std::vector<TIndexTreeBuild::TLevelEntry> TIndexTreeBuild::BuildLevel(
    std::span<const TLevelEntry> entries, bool leaves) {
  const auto index = static_cast<std::uint8_t>(layout_.IndexNumber());
  const std::uint8_t type = leaves ? kLeafPage : kInnerPage;
  std::vector<TLevelEntry> above;
  std::vector<std::uint8_t> staged;
  std::optional<TIndexPageHandle> previous;
  for (std::size_t first = 0; first < entries.size();) {
    TIndexPageHandle page = TIndexPageHandle::Take(file_, index);
    page->SetPageType(type);
    // A copy: the entry bytes written below could alias the page's own, which would make the
    // compiler read every setting again after each write.
    const TPageFormat format = page->Format();
    if (format.KeyLength != layout_.KeySize()) file_.RaiseCorrupt();
    const std::int32_t usable = format.PageSize - kPageHeaderBytes;
    const auto slot = static_cast<std::size_t>(ExpandedEntryBytes(format, type));
    const bool compressed = IsCompressedLeaf(format, type);
    const bool counts_kept = !leaves && !format.NoKeyStatistics;
    // The expanded entries as the page keeps them, every byte written: key, reference, then an
    // inner page's count (zero without statistics) or a compressed leaf's leading and trailing
    // counts, the page's first entry sharing nothing.
    // Room at once for all the page can take (a stored entry takes at least 5 bytes, the
    // first whatever it takes), rather than grown key by key.
    const auto fits = static_cast<std::size_t>(std::max(usable, 0) / 5 + 1);
    const std::size_t room = std::min({entries.size() - first, std::size_t{0xFFFF}, fits}) * slot;
    if (staged.size() < room) staged.resize(room);
    std::size_t used = 0;
    std::int32_t bytes = 0;
    std::int64_t keys = 0;
    std::size_t end = first;
    for (; end < entries.size() && end - first < 0xFFFF; ++end) {
      const TLevelEntry& entry = entries[end];
      TEntryCounts counts;
      if (compressed) {
        counts = ComputeEntryCounts(format, end > first ? entries[end - 1].Key : nullptr,
                                    entry.Key);
      }
      const std::int32_t stored = StoredEntryBytes(format, type, counts.Leading, counts.Trailing);
      if (end > first && bytes + stored > usable) break;
      bytes += stored;
      keys += entry.Count;
      if (used + slot > staged.size()) staged.resize(std::max(staged.size() * 2, used + slot));
      std::uint8_t* at = staged.data() + used;
      used += slot;
      std::memcpy(at, entry.Key, format.KeyLength);
      WriteInt32LE(entry.Reference, std::span(at + ReferenceOffset(format), 4));
      if (!leaves) {
        WriteInt32LE(counts_kept ? entry.Count : 0,
                     std::span(at + SubtreeCountOffset(format), 4));
      } else if (compressed) {
        at[LeadingCountOffset(format)] = static_cast<std::uint8_t>(counts.Leading);
        at[TrailingCountOffset(format)] = static_cast<std::uint8_t>(counts.Trailing);
      }
    }
    page->SetEntryCount(static_cast<std::uint16_t>(end - first));
    std::memcpy(page->GetEntryKey(1), staged.data(), used);
    // The sizes summed above are what the page would sum again.
    page->SetCompressedSize(static_cast<std::uint16_t>(compressed ? bytes : 0));
    if (previous) {
      (*previous)->SetNextPage(page.Number());
      page->SetPrevPage(previous->Number());
    }
    above.push_back({entries[first].Key, page.Number(),
                     static_cast<std::int32_t>(std::min<std::int64_t>(keys, INT32_MAX))});
    previous.reset();
    previous.emplace(std::move(page));
    first = end;
  }
  if (above.size() == 1) (*previous)->SetPageType(leaves ? kRootLeafPage : kRootPage);
  return above;
}

}  // namespace dbe
