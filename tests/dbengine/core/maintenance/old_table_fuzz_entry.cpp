/*
 * Runs one of three old-format readers over arbitrary bytes and judges the outcome. A corruption
 * error counts as a pass, while any other exception, or a result that breaks a bound checked here,
 * counts as a failure. The BLOB reader's results are not compared with anything; there only the
 * exceptions matter.
 */
#include "old_table_fuzz_entry.h"

#include <span>
#include <vector>

#include "dbengine/core/format/old_table_format.h"
#include "dbengine/core/maintenance/table_upgrade.h"

namespace dbe::testing {
namespace {

bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

bool ReadDataFile(std::span<const std::uint8_t> file) {
  const TOldDataFile data = DecodeOldDataFile(file);
  for (std::int32_t slot = 1; slot <= data.RecordSlots; ++slot) {
    const std::span<const std::uint8_t> record = OldRecord(data, file, slot);
    if (!Inside(record, file) || record.size() != data.Header.RecordSize) return false;
    for (const TOldField& field : data.Fields) {
      // The 1 is the field's NULL byte, so the value must end within the record.
      if (field.OldOffset + 1u + static_cast<std::size_t>(field.OldValueSize) > record.size()) {
        return false;
      }
    }
  }
  return true;
}

bool ReadIndexFile(std::uint8_t version, std::span<const std::uint8_t> file) {
  // The remainder folds any byte into versions 0 to 5; 250, for example, becomes 4.
  const TOldIndexFile index = DecodeOldIndexFile(version % 6, file);
  if (index.Secondary.size() > 30) return false;
  if (index.FirstParameterPage != 0) {
    DecodeOldTextIndexParams(ReadOldParameterPages(file, index.FirstParameterPage));
  }
  return true;
}

bool ReadBlobFile(std::uint8_t version, std::span<const std::uint8_t> file) {
  const TOldBlobHeader header = DecodeOldBlobHeader(file);
  OldBlockNumber(version % 6, header.FirstFreeBlock, 100);
  OldBlockNumber(version % 6, header.NextBlock, 100);
  return true;
}

}  // namespace

bool FuzzOldTableOnce(const std::uint8_t* data, std::size_t size) {
  // Two bytes pick the reader and the version; shorter input has no file to read and passes.
  if (size < 2) return true;
  const std::span<const std::uint8_t> file(data + 2, size - 2);
  try {
    switch (data[0] % 3) {
      case 0:
        return ReadDataFile(file);
      case 1:
        return ReadIndexFile(data[1], file);
      default:
        return ReadBlobFile(data[1], file);
    }
  } catch (const EOldTableCorrupt&) {
    return true;  // damage found and reported
  } catch (...) {
    return false;
  }
}

}  // namespace dbe::testing
