// The index file's 512-byte header: the free-page list, the page count and the root page of
// every index. The file holds a table's index definitions and the B-tree pages of its indexes.
//
// File layout: header (512; encrypted as a whole in an encrypted table), definitions area
// (32 x 768 at 512: entry 0 the primary index, 1..30 the secondary ones, 31 the text index;
// encrypted as one block), then page n at 25088 + P x (n - 1) (each page encrypted by itself).
//
// Header, little-endian:
//   offset size field
//   0      25   common part
//   25     4    FirstFreePage, signed: head of the free-page list, 0 = empty
//   29     4    NextPage, signed: pages in the file + 1
//   33     1    IndexCount: secondary indexes, 0..30
//   34     128  RootPages: 32 signed page numbers, one per definition entry, 0 = empty index
//   162    128  DataRootPages: 32 signed page numbers; only entry 31 is used (first page of
//               the text-index parameter chain)
//   290    1    HeaderChanged (ignored when read)
//   291    1    KeyOrder, where the format's common layout has reserved zero: the text order
//               the keys were written in. kCurrentKeyOrder (1) since texts under a locale
//               compare without their accents; 0 in the files of the format's other writers
//               (keys in the locale's order) and of this engine before (keys in the older
//               order). A table under a locale marked 0 has its keys checked at open.
//   292    220  reserved, zero
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dbengine/core/format/table_file_header.h"

namespace dbe {

inline constexpr std::int32_t kIndexEntryCount = 32;
inline constexpr std::int32_t kMaxSecondaryIndexes = 30;
inline constexpr std::int32_t kPrimaryIndexEntry = 0;
inline constexpr std::int32_t kTextIndexEntry = 31;
inline constexpr std::int64_t kIndexDefinitionsOffset = 512;
inline constexpr std::int32_t kIndexDefinitionsSize = 24576;  // kIndexEntryCount x 768
inline constexpr std::int64_t kIndexPagesOffset = 25088;
// Keys under a locale written in an older text order must be built again before they are read.
inline constexpr std::uint8_t kCurrentKeyOrder = 1;

struct TIndexHeader {
  TCommonHeader Common;
  std::int32_t FirstFreePage = 0;
  std::int32_t NextPage = 1;
  std::uint8_t IndexCount = 0;
  std::array<std::int32_t, kIndexEntryCount> RootPages{};
  std::array<std::int32_t, kIndexEntryCount> DataRootPages{};
  bool HeaderChanged = false;
  std::uint8_t KeyOrder = kCurrentKeyOrder;

  friend bool operator==(const TIndexHeader&, const TIndexHeader&) = default;
};

// Throw std::out_of_range when the area is shorter than kTableFileHeaderSize; encoding zeroes
// the whole header area first.
void EncodeIndexHeader(const TIndexHeader& header, std::span<std::uint8_t> out);
TIndexHeader DecodeIndexHeader(std::span<const std::uint8_t> in);

}  // namespace dbe
