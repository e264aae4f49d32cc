// The byte layout of one B-tree page of the index file: its stored form (a 13-byte header and
// the packed entries, leaves optionally key-compressed) and the expanded form a page keeps in
// memory, where every entry has the same size so that searches index it directly.
//
// Stored page (P bytes, little-endian):
//   offset  size    field
//   0       1       type: 0 root with children, 1 inner, 2 leaf, 3 root that is a leaf,
//                   4 text-index parameter page
//   1       2       entry count, unsigned 16-bit
//   3       4       previous page of the level, signed 32-bit (0 = none)
//   7       4       next page of the level (free pages: next free; parameter pages: next one)
//   11      2       compressed size: bytes of the packed entries of a compressed leaf, else 0
//   13      P - 13  entries packed one after another (a parameter page: raw data)
//
// Stored entries, L = key length, reference = record slot (leaf) or child page (inner):
//   inner              key[L] reference[4] subtree-count[4] (count left out without statistics)
//   leaf, none         key[L] reference[4]
//   leaf, leading      c key[c..L) reference                       L - c + 5 bytes
//   leaf, trailing     t kept-bytes reference                      L - t + 5 bytes
//   leaf, both         c t kept-bytes reference                    L - c - t + 6 bytes
// c: leading bytes shared with the previous key (0 in a page's first entry); t: trailing zero
// bytes cut off. In an index that is not unique the last 4 key bytes (the appended RecordID)
// are never cut: the kept bytes are key[c..L-t-4) followed by key[L-4..L) whenever L - c >= 5.
//
// Expanded entries: key[L] reference[4], then subtree-count[4] on an inner page, c[1] t[1] in a
// compressed leaf and nothing more in a plain leaf, whose slot is its stored entry: a slot holds
// only what its page reads, so an entry that comes in or goes out moves no idle bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/format/index_descriptor.h"

namespace dbe {

inline constexpr std::int32_t kPageHeaderBytes = 13;

inline constexpr std::uint8_t kRootPage = 0;
inline constexpr std::uint8_t kInnerPage = 1;
inline constexpr std::uint8_t kLeafPage = 2;
inline constexpr std::uint8_t kRootLeafPage = 3;
inline constexpr std::uint8_t kParameterPage = 4;

struct TPageHeader {
  std::uint8_t Type = kRootPage;
  std::uint16_t EntryCount = 0;
  std::int32_t PrevPage = 0;
  std::int32_t NextPage = 0;
  std::uint16_t CompressedSize = 0;

  bool operator==(const TPageHeader&) const = default;
};

void EncodePageHeader(const TPageHeader& header, std::span<std::uint8_t, kPageHeaderBytes> bytes);
TPageHeader DecodePageHeader(std::span<const std::uint8_t, kPageHeaderBytes> bytes);

// What a page's layout depends on: the page size and its index's settings.
struct TPageFormat {
  std::int32_t PageSize = 0;
  std::uint16_t KeyLength = 0;
  bool Unique = false;
  std::uint8_t Compression = 0;
  bool NoKeyStatistics = false;
};

constexpr bool IsInnerPageType(std::uint8_t type) { return type == kRootPage || type == kInnerPage; }
constexpr bool IsLeafPageType(std::uint8_t type) { return type == kLeafPage || type == kRootLeafPage; }

// Bytes of the RecordID an index that is not unique appends to every key.
inline constexpr std::int32_t kKeyRecordIdBytes = 4;

constexpr bool HasLeading(const TPageFormat& format) {
  return format.Compression == kLeadingCompression || format.Compression == kFullCompression;
}
constexpr bool HasTrailing(const TPageFormat& format) {
  return format.Compression == kTrailingCompression || format.Compression == kFullCompression;
}

// A leaf whose entries are stored compressed.
constexpr bool IsCompressedLeaf(const TPageFormat& format, std::uint8_t type) {
  return IsLeafPageType(type) && format.Compression >= kLeadingCompression &&
         format.Compression <= kFullCompression;
}

// Bytes of one expanded entry of a page of the type: L + 8 inner, L + 6 in a compressed leaf,
// L + 4 in a plain leaf (and on a page of any other type).
constexpr std::int32_t ExpandedEntryBytes(const TPageFormat& format, std::uint8_t type) {
  if (IsInnerPageType(type)) return format.KeyLength + 8;
  return format.KeyLength + (IsCompressedLeaf(format, type) ? 6 : 4);
}

// Offsets inside an expanded entry: the count on an inner page, c and t in a compressed leaf.
constexpr std::int32_t ReferenceOffset(const TPageFormat& format) { return format.KeyLength; }
constexpr std::int32_t SubtreeCountOffset(const TPageFormat& format) {
  return format.KeyLength + 4;
}
constexpr std::int32_t LeadingCountOffset(const TPageFormat& format) {
  return format.KeyLength + 4;
}
constexpr std::int32_t TrailingCountOffset(const TPageFormat& format) {
  return format.KeyLength + 5;
}

// The stored size of one entry of a page of the type with the counts c and t. Inline with the
// counts below: a tree build and the page packer work them out for every key.
inline std::int32_t StoredEntryBytes(const TPageFormat& format, std::uint8_t type,
                                     std::int32_t leading, std::int32_t trailing) {
  const std::int32_t key_length = format.KeyLength;
  if (IsInnerPageType(type)) return key_length + (format.NoKeyStatistics ? 4 : 8);
  switch (IsCompressedLeaf(format, type) ? format.Compression : kNoCompression) {
    case kLeadingCompression:
      return key_length - leading + 5;
    case kTrailingCompression:
      return key_length - trailing + 5;
    case kFullCompression:
      return key_length - leading - trailing + 6;
    default:
      return key_length + 4;
  }
}

struct TEntryCounts {
  std::int32_t Leading = 0;
  std::int32_t Trailing = 0;
};

// The counts of a leaf key under the index's compression; previous_key is null for a page's
// first entry. Both count at most 254, and t never reaches into the c shared bytes nor, when
// the index is not unique, into the appended RecordID.
inline TEntryCounts ComputeEntryCounts(const TPageFormat& format, const std::uint8_t* previous_key,
                                       const std::uint8_t* key) {
  TEntryCounts counts;
  const std::int32_t key_length = format.KeyLength;
  if (HasLeading(format) && previous_key != nullptr) {
    counts.Leading = CommonPrefixLength(previous_key, key, key_length);
  }
  if (HasTrailing(format)) {
    if (format.Unique) {
      counts.Trailing = CountTrailingZeros(key + key_length, key_length - counts.Leading);
    } else {
      const std::int32_t limit = key_length - kKeyRecordIdBytes - counts.Leading;
      if (limit > 0) {
        counts.Trailing = CountTrailingZeros(key + key_length - kKeyRecordIdBytes, limit);
      }
    }
  }
  return counts;
}

// Entries and keys are a handful of bytes of a size known only at run time, so a library call
// for each costs more than the copy: these move them in fixed-size pieces the compiler inlines,
// the last piece overlapping the one before. Exact: nothing past count is touched. Requires:
// the two ranges do not overlap.
inline void CopyEntryBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (count >= 8 && count <= 16) {
    // Keys of a few fields: two loads, where the loop below could become a library call.
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 8) {
    std::size_t done = 0;
    for (; done + 8 <= count; done += 8) std::memcpy(to + done, from + done, 8);
    if (done < count) std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

inline void ZeroEntryBytes(std::uint8_t* to, std::size_t count) {
  static constexpr std::uint8_t kZeros[8] = {};
  if (count >= 8 && count <= 16) {
    std::memcpy(to, kZeros, 8);
    std::memcpy(to + count - 8, kZeros, 8);
  } else if (count >= 8) {
    std::size_t done = 0;
    for (; done + 8 <= count; done += 8) std::memcpy(to + done, kZeros, 8);
    if (done < count) std::memcpy(to + count - 8, kZeros, 8);
  } else if (count >= 4) {
    std::memcpy(to, kZeros, 4);
    std::memcpy(to + count - 4, kZeros, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = 0;
  }
}

// The expanded data size of a page with this stored header, or -1 when the header cannot
// belong to such a page: an unknown type, a key that leaves no room for three entries, an
// entry count whose entries cannot fit, or a compressed size beyond the page.
std::int32_t ExpandedDataBytes(const TPageFormat& format, const TPageHeader& header);

// Expands the stored entries of the P-byte image into data (at least ExpandedDataBytes).
// False when an entry runs past the page or the compressed size, a count is one that
// ComputeEntryCounts never gives (past 254, or cutting into the shared bytes or the RecordID),
// or the entries do not add up to the compressed size: the page is corrupt.
bool ExpandPageEntries(const TPageFormat& format, std::span<const std::uint8_t> image,
                       const TPageHeader& header, std::span<std::uint8_t> data);

// Writes the header and the entries of the expanded data into the P-byte image (zero-filled
// after the last entry). The counts of a compressed leaf are worked out again from its keys,
// and the compressed size written is the packed size, so the image always reads back. False
// when the packed entries do not fit the page.
bool PackPageImage(const TPageFormat& format, const TPageHeader& header,
                   std::span<const std::uint8_t> data, std::span<std::uint8_t> image);

}  // namespace dbe
