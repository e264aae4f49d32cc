/*
 * Runs arbitrary bytes through header decoding, the open check, definition decoding, verification,
 * repair and encoding, leaving early with Sound still true when the input is too short or the open
 * check refuses it.
 */
#include "data_file_fuzz_entry.h"

#include <span>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/format/data_file_header.h"
#include "dbengine/core/format/table_file_header.h"

namespace dbe::testing {

TDataFileFuzzResult FuzzDataFileHeaderOnce(const std::uint8_t* data, std::size_t size) {
  TDataFileFuzzResult result;
  constexpr std::size_t kPrefixBytes = 5;
  if (size < kPrefixBytes + kTableFileHeaderSize) return result;
  // The top byte is widened to unsigned before its shift, and the signed 32-bit cast lets the told
  // size be negative: FF FF FF FF gives -1.
  const std::int64_t file_size = static_cast<std::int32_t>(
      data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24));
  const bool verify_only = (data[4] & 1) != 0;
  const std::span<const std::uint8_t> bytes(data + kPrefixBytes, size - kPrefixBytes);

  const TMD5Digest signature = MD5DigestString("QVN Engine");
  TDataFileHeader file;
  file.DecodeHeader(bytes);
  if (file.CheckOpened(signature, signature) != LEDRA_NONE) return result;
  const std::span<const std::uint8_t> area = bytes.subspan(kTableFileHeaderSize);
  // DecodeDefinitions throws on a short area, so such input ends here.
  if (area.size() < static_cast<std::size_t>(file.DefinitionsSize())) return result;
  file.DecodeDefinitions(area);
  result.ReachedChecks = true;
  (void)file.Verify(file_size);
  const THeaderRepairResult repair = file.Repair(file_size, verify_only, nullptr);
  result.Sound = repair.SurplusBytes >= 0 && repair.SurplusBytes < 65536;
  (void)file.EncodeHeader();
  (void)file.EncodeDefinitions();
  return result;
}

}  // namespace dbe::testing
