/*
 * Writes, reads and checks the part of the header that the table files have in common.
 * NewCommonHeader supplies the values for a new file, and an opened file goes through
 * DecodeCommonHeader and then CheckCommonHeader, which reports its verdict as a code instead of
 * throwing.
 */
#include "dbengine/core/format/table_file_header.h"

#include <algorithm>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

constexpr std::size_t kChangeCountOffset = 0;
constexpr std::size_t kReservedOffset = 4;
constexpr std::size_t kFormatOffset = 8;
constexpr std::size_t kSignatureOffset = 9;

// Guards the unchecked span accesses of both the encoder and the decoder.
void NeedCommonBytes(std::size_t size) {
  if (size < static_cast<std::size_t>(kCommonHeaderSize)) {
    throw std::out_of_range("table file header too short");
  }
}

}  // namespace

TCommonHeader NewCommonHeader(const TMD5Digest& signature) {
  TCommonHeader common;
  common.Format = kTableFileFormat;
  common.Signature = signature;
  return common;
}

void EncodeCommonHeader(const TCommonHeader& common, std::span<std::uint8_t> header) {
  NeedCommonBytes(header.size());
  // The cast to signed keeps the 32 bits: a counter of 4294967295 is written as -1 and comes back
  // unchanged through the opposite cast when decoded.
  WriteInt32LE(static_cast<std::int32_t>(common.ChangeCount), header.subspan(kChangeCountOffset));
  WriteInt32LE(0, header.subspan(kReservedOffset));
  header[kFormatOffset] = common.Format;
  std::copy(common.Signature.begin(), common.Signature.end(),
            header.begin() + kSignatureOffset);
}

TCommonHeader DecodeCommonHeader(std::span<const std::uint8_t> header) {
  NeedCommonBytes(header.size());
  TCommonHeader common;
  common.ChangeCount = static_cast<std::uint32_t>(ReadInt32LE(header.subspan(kChangeCountOffset)));
  common.Format = header[kFormatOffset];
  std::copy_n(header.begin() + kSignatureOffset, common.Signature.size(),
              common.Signature.begin());
  return common;
}

TErrorCode CheckCommonHeader(const TCommonHeader& common, const TMD5Digest& engine_signature,
                             const TMD5Digest& default_signature) {
  // The format is judged before the digest, so format 5 yields LEDRA_OLDVERSION even with a
  // foreign digest, while format 7 yields LEDRA_BADSIGNATURE even with a matching one.
  if (common.Format != kTableFileFormat) {
    return common.Format < kTableFileFormat ? LEDRA_OLDVERSION : LEDRA_BADSIGNATURE;
  }
  if (common.Signature != engine_signature && common.Signature != default_signature) {
    return LEDRA_BADSIGNATURE;
  }
  return LEDRA_NONE;
}

}  // namespace dbe
