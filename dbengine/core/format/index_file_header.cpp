/*
 * Converts the index header between its struct and the fixed little-endian bytes at the start of
 * the file. Both directions check the length before touching a byte and use the same offset
 * constants, so a moved field changes in both at once. The round trip is not exact for
 * HeaderChanged: it is written, but a decoded header has it false.
 */
#include "dbengine/core/format/index_file_header.h"

#include <algorithm>
#include <stdexcept>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

constexpr std::size_t kFirstFreePageAt = 25;
constexpr std::size_t kNextPageAt = 29;
constexpr std::size_t kIndexCountAt = 33;
constexpr std::size_t kRootPagesAt = 34;
// Each table takes 32 x 4 = 128 bytes, so 34 + 128 = 162 starts this one and 162 + 128 = 290 the
// flag after it.
constexpr std::size_t kDataRootPagesAt = 162;
constexpr std::size_t kIndexHeaderChangedAt = 290;
constexpr std::size_t kKeyOrderAt = 291;

void NeedIndexHeaderBytes(std::size_t have) {
  if (have < static_cast<std::size_t>(kTableFileHeaderSize)) {
    throw std::out_of_range("index header too short");
  }
}

}  // namespace

void EncodeIndexHeader(const TIndexHeader& header, std::span<std::uint8_t> out) {
  NeedIndexHeaderBytes(out.size());
  std::fill_n(out.begin(), kTableFileHeaderSize, std::uint8_t{0});
  EncodeCommonHeader(header.Common, out);
  WriteInt32LE(header.FirstFreePage, out.subspan(kFirstFreePageAt));
  WriteInt32LE(header.NextPage, out.subspan(kNextPageAt));
  out[kIndexCountAt] = header.IndexCount;
  for (std::size_t i = 0; i < kIndexEntryCount; ++i) {
    WriteInt32LE(header.RootPages[i], out.subspan(kRootPagesAt + 4 * i));
    WriteInt32LE(header.DataRootPages[i], out.subspan(kDataRootPagesAt + 4 * i));
  }
  out[kIndexHeaderChangedAt] = header.HeaderChanged ? 1 : 0;
  out[kKeyOrderAt] = header.KeyOrder;
}

TIndexHeader DecodeIndexHeader(std::span<const std::uint8_t> in) {
  NeedIndexHeaderBytes(in.size());
  TIndexHeader header;
  header.Common = DecodeCommonHeader(in);
  header.FirstFreePage = ReadInt32LE(in.subspan(kFirstFreePageAt));
  header.NextPage = ReadInt32LE(in.subspan(kNextPageAt));
  header.IndexCount = in[kIndexCountAt];
  for (std::size_t i = 0; i < kIndexEntryCount; ++i) {
    header.RootPages[i] = ReadInt32LE(in.subspan(kRootPagesAt + 4 * i));
    header.DataRootPages[i] = ReadInt32LE(in.subspan(kDataRootPagesAt + 4 * i));
  }
  // Replaces the struct's default of kCurrentKeyOrder, so a file marked 0 stays recognizable as
  // holding keys in another order.
  header.KeyOrder = in[kKeyOrderAt];
  return header;
}

}  // namespace dbe
