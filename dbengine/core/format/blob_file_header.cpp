/*
 * Converts the BLOB file's header and its blocks' headers between structs and little-endian bytes
 * at fixed offsets, and holds the range checks for block sizes and free-block numbers. Each
 * conversion checks the length of its area before touching it, so a short one throws instead of
 * being overrun.
 */
#include "dbengine/core/format/blob_file_header.h"

#include <algorithm>
#include <stdexcept>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

constexpr std::size_t kFirstFreeBlockAt = 25;
constexpr std::size_t kNextBlockAt = 29;
constexpr std::size_t kBlobHeaderChangedAt = 33;

void NeedBlobHeaderBytes(std::size_t have, std::int32_t need) {
  if (have < static_cast<std::size_t>(need)) throw std::out_of_range("BLOB header too short");
}

}  // namespace

void EncodeBlobHeader(const TBlobHeader& header, std::span<std::uint8_t> out) {
  NeedBlobHeaderBytes(out.size(), kTableFileHeaderSize);
  // Clears the reserved bytes too, so nothing left in the caller's area reaches the file.
  std::fill_n(out.begin(), kTableFileHeaderSize, std::uint8_t{0});
  EncodeCommonHeader(header.Common, out);
  WriteInt32LE(header.FirstFreeBlock, out.subspan(kFirstFreeBlockAt));
  WriteInt32LE(header.NextBlock, out.subspan(kNextBlockAt));
  out[kBlobHeaderChangedAt] = header.HeaderChanged ? 1 : 0;
}

// The stored HeaderChanged byte is not read: a decoded header starts out unchanged.
TBlobHeader DecodeBlobHeader(std::span<const std::uint8_t> in) {
  NeedBlobHeaderBytes(in.size(), kTableFileHeaderSize);
  TBlobHeader header;
  header.Common = DecodeCommonHeader(in);
  header.FirstFreeBlock = ReadInt32LE(in.subspan(kFirstFreeBlockAt));
  header.NextBlock = ReadInt32LE(in.subspan(kNextBlockAt));
  return header;
}

void EncodeBlockHeader(const TBlockHeader& block, std::span<std::uint8_t> out) {
  NeedBlobHeaderBytes(out.size(), kBlockHeaderSize);
  WriteInt32LE(block.Previous, out.subspan(kBlockPreviousAt));
  WriteInt32LE(block.Next, out.subspan(kBlockNextAt));
  WriteUInt16LE(block.Used, out.subspan(kBlockUsedAt));
  WriteInt32LE(block.RevisionTag, out.subspan(kBlockRevisionTagAt));
  WriteInt32LE(block.TotalLength, out.subspan(kBlockTotalLengthAt));
}

bool IsValidBlobBlockSize(std::int32_t block_size) {
  // 512 passes, 100 fails because it is no multiple of 8. At the largest size, 65536, a block
  // holds 65518 data bytes, which still fits the 16-bit Used field.
  return block_size >= kMinBlobBlockSize && block_size <= kMaxBlobBlockSize &&
         block_size % 8 == 0;
}

bool IsValidFreeBlock(std::int32_t block, std::int32_t block_count) {
  return block == 0 || (block >= 1 && block <= block_count);
}

}  // namespace dbe
