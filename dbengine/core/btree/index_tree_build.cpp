#include "dbengine/core/btree/index_tree_build.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/format/index_descriptor.h"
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

// The counts of a compressed leaf's entry as ComputeEntryCounts gives them, a word of the keys
// at a time: a build packs every key of a fresh tree, so this runs once per row of a result.
// kMaxRun: the widest count a compressed entry stores.
constexpr std::int32_t kMaxRun = 254;
constexpr std::int32_t kRecordIdSuffixBytes = 4;

std::uint64_t LoadWord(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Leading equal bytes of a and b, at most n (n <= kMaxRun).
std::int32_t SharedPrefix(const std::uint8_t* a, const std::uint8_t* b, std::int32_t n) {
  std::int32_t length = 0;
  for (; length + 8 <= n; length += 8) {
    const std::uint64_t differ = LoadWord(a + length) ^ LoadWord(b + length);
    // Byte order: the first byte in memory is the word's lowest.
    if constexpr (std::endian::native == std::endian::little) {
      if (differ != 0) return length + std::countr_zero(differ) / 8;
    } else {
      if (differ != 0) break;
    }
  }
  while (length < n && a[length] == b[length]) ++length;
  return length;
}

// Zero bytes counted back from end, at most n (n <= kMaxRun).
std::int32_t ZerosBefore(const std::uint8_t* end, std::int32_t n) {
  std::int32_t count = 0;
  for (; count + 8 <= n; count += 8) {
    const std::uint64_t word = LoadWord(end - count - 8);
    if constexpr (std::endian::native == std::endian::little) {
      // The last byte in memory is the word's highest.
      if (word != 0) return count + std::countl_zero(word) / 8;
    } else {
      if (word != 0) break;
    }
  }
  while (count < n && end[-1 - count] == 0) ++count;
  return count;
}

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
    const TPageFormat& format = page->Format();
    if (format.KeyLength != layout_.KeySize()) file_.RaiseCorrupt();
    const std::int32_t usable = format.PageSize - kPageHeaderBytes;
    const auto slot = static_cast<std::size_t>(ExpandedEntryBytes(format));
    const bool compressed = IsCompressedLeaf(format, type);
    const bool counts_kept = !leaves && !format.NoKeyStatistics;
    // The stored sizes as StoredEntryBytes gives them: fixed, or in a compressed leaf the
    // count bytes and reference around the kept key bytes.
    const std::int32_t key_length = format.KeyLength;
    const bool leading = compressed && format.Compression != kTrailingCompression;
    const bool trailing = compressed && format.Compression != kLeadingCompression;
    const std::int32_t fixed = StoredEntryBytes(format, type, 0, 0);
    const std::int32_t counted = key_length + (leading && trailing ? 6 : 5);
    // Trailing zeros end before the RecordID suffix of an index that is not unique.
    const std::int32_t suffix = format.Unique ? 0 : kRecordIdSuffixBytes;
    // Held apart from the format: the entry bytes written below could alias its fields.
    const std::int32_t reference_at = ReferenceOffset(format);
    const std::int32_t count_at = SubtreeCountOffset(format);
    const std::int32_t leading_at = LeadingCountOffset(format);
    const std::int32_t trailing_at = TrailingCountOffset(format);
    // The expanded entries as the page keeps them, every byte written: key, reference, count
    // (zero in a leaf or without statistics), then the leading and trailing counts of a
    // compressed leaf, the page's first entry sharing nothing.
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
      std::int32_t stored = fixed;
      if (compressed) {
        if (leading && end > first) {
          counts.Leading = SharedPrefix(entries[end - 1].Key, entry.Key,
                                        std::min(key_length, kMaxRun));
        }
        const std::int32_t zeros_limit = key_length - suffix - counts.Leading;
        if (trailing && zeros_limit > 0) {
          counts.Trailing = ZerosBefore(entry.Key + key_length - suffix,
                                        std::min(zeros_limit, kMaxRun));
        }
        stored = counted - counts.Leading - counts.Trailing;
      }
      if (end > first && bytes + stored > usable) break;
      bytes += stored;
      keys += entry.Count;
      if (used + slot > staged.size()) staged.resize(std::max(staged.size() * 2, used + slot));
      std::uint8_t* at = staged.data() + used;
      used += slot;
      std::memcpy(at, entry.Key, static_cast<std::size_t>(key_length));
      WriteInt32LE(entry.Reference, std::span(at + reference_at, 4));
      WriteInt32LE(counts_kept ? entry.Count : 0, std::span(at + count_at, 4));
      at[leading_at] = static_cast<std::uint8_t>(counts.Leading);
      at[trailing_at] = static_cast<std::uint8_t>(counts.Trailing);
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
