// The BLOB file's 512-byte header and the 18-byte header of each of its blocks. The file holds
// the values of a table's BLOB and memo fields as chains of fixed-size blocks.
//
// File header, little-endian (encrypted as a whole in an encrypted table):
//   offset size field
//   0      25   common part
//   25     4    FirstFreeBlock, signed: head of the free-block list, 0 = empty
//   29     4    NextBlock, signed: blocks in the file + 1
//   33     1    HeaderChanged (ignored when read)
//   34     478  reserved, zero
// Block n lies at 512 + B x (n - 1), B the table's BLOB block size; block layout:
//   0      4    Previous block of the chain, signed (0 in a first block)
//   4      4    Next block, signed (0 = last); in a free block the next free block
//   8      2    Used bytes of this block's data, unsigned (at most B - 18)
//   10     4    RevisionTag, signed: in a first block the value's tag, else 0
//   14     4    TotalLength of the value, signed: in a first block, else 0
//   18     B-18 data
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "dbengine/core/format/table_file_header.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

inline constexpr std::int32_t kBlockHeaderSize = 18;
// Where a block's header fields lie.
inline constexpr std::size_t kBlockPreviousAt = 0;
inline constexpr std::size_t kBlockNextAt = 4;
inline constexpr std::size_t kBlockUsedAt = 8;
inline constexpr std::size_t kBlockRevisionTagAt = 10;
inline constexpr std::size_t kBlockTotalLengthAt = 14;
// The block sizes a table may be created with.
inline constexpr std::int32_t kMinBlobBlockSize = 64;
inline constexpr std::int32_t kMaxBlobBlockSize = 65536;

struct TBlobHeader {
  TCommonHeader Common;
  std::int32_t FirstFreeBlock = 0;
  std::int32_t NextBlock = 1;
  bool HeaderChanged = false;

  friend bool operator==(const TBlobHeader&, const TBlobHeader&) = default;
};

struct TBlockHeader {
  std::int32_t Previous = 0;
  std::int32_t Next = 0;
  std::uint16_t Used = 0;
  std::int32_t RevisionTag = 0;
  std::int32_t TotalLength = 0;

  friend bool operator==(const TBlockHeader&, const TBlockHeader&) = default;
};

// Throw std::out_of_range when the area is shorter than kTableFileHeaderSize; encoding zeroes
// the whole header area first.
void EncodeBlobHeader(const TBlobHeader& header, std::span<std::uint8_t> out);
TBlobHeader DecodeBlobHeader(std::span<const std::uint8_t> in);

// Throw std::out_of_range when the area is shorter than kBlockHeaderSize.
void EncodeBlockHeader(const TBlockHeader& block, std::span<std::uint8_t> out);
// Inline: a chain's reader decodes every block it passes.
inline TBlockHeader DecodeBlockHeader(std::span<const std::uint8_t> in) {
  if (in.size() < static_cast<std::size_t>(kBlockHeaderSize)) {
    throw std::out_of_range("BLOB header too short");
  }
  TBlockHeader block;
  block.Previous = ReadInt32LE(in.subspan(kBlockPreviousAt, 4));
  block.Next = ReadInt32LE(in.subspan(kBlockNextAt, 4));
  block.Used = ReadUInt16LE(in.subspan(kBlockUsedAt, 2));
  block.RevisionTag = ReadInt32LE(in.subspan(kBlockRevisionTagAt, 4));
  block.TotalLength = ReadInt32LE(in.subspan(kBlockTotalLengthAt, 4));
  return block;
}

// A block size that a table can have: kMinBlobBlockSize..kMaxBlobBlockSize, a multiple of 8.
bool IsValidBlobBlockSize(std::int32_t block_size);

// 0 is always valid (an empty list); otherwise a block of the file, 1..block_count.
bool IsValidFreeBlock(std::int32_t block, std::int32_t block_count);

}  // namespace dbe
