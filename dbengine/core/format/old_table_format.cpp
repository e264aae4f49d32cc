/*
 * Decodes the data, index and BLOB files of the old table formats from bytes in memory into plain
 * structures; nothing is kept between calls. Each area is first cut out by Slice, which throws
 * when the bytes run short, and is then read at fixed offsets. The version picks between two
 * layouts, one from version 3 on and one below, with some details changing at version 4 or 5.
 * DecodeOldDataFile has to run before OldRecord, which finds slots from the offset and count it
 * worked out. Index definitions and block numbers depend on a version that the caller passes in.
 */
#include "dbengine/core/format/old_table_format.h"

#include <algorithm>

#include "dbengine/core/format/data_header.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/key_encoding.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

constexpr std::int32_t kNewFormatFieldBytes = 768;
constexpr std::int32_t kOldFormatFieldBytes = 265;
constexpr std::int32_t kMaxOldKeyFields = 16;

[[noreturn]] void Corrupt(TErrorCode code) { throw EOldTableCorrupt(code); }

std::span<const std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::int64_t offset,
                                    std::int64_t length, TErrorCode code) {
  // The length is compared with what remains after the offset, so no sum of the two can overflow,
  // and the offset test before it keeps that remainder from going negative. With 100 bytes, offset
  // 90 and length 20, 20 exceeds the remaining 10 and the caller's code is thrown. An empty slice
  // at the very end is accepted.
  if (offset < 0 || length < 0 || offset > static_cast<std::int64_t>(bytes.size()) ||
      length > static_cast<std::int64_t>(bytes.size()) - offset) {
    Corrupt(code);
  }
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// Checks no bounds itself: the caller must already hold an area that contains both bytes.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return ReadUInt16LE(bytes.subspan(at, 2));
}
std::int32_t I32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return ReadInt32LE(bytes.subspan(at, 4));
}

// A text stored with its length byte first; a length past the area's end reads no further
// than the bytes given, and at most max_length characters are kept.
std::string ShortText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t max_length) {
  if (at >= bytes.size()) return {};
  // Cannot wrap below zero, because the test above left at least the length byte. A length byte in
  // the last position leaves 0 available and gives an empty text.
  const std::size_t available = bytes.size() - at - 1;
  const std::size_t length = std::min({std::size_t{bytes[at]}, max_length, available});
  return std::string(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
}

std::int32_t FieldDefinitionBytes(std::uint8_t version) {
  return version >= 3 ? kNewFormatFieldBytes : kOldFormatFieldBytes;
}

// Bytes after the NULL byte that the old record gives the field.
std::int32_t OldValueSize(std::uint8_t version, const TFieldDescriptor& field) {
  // Only the sizes that differ by version are decided here: a BLOB value takes 8 bytes from
  // version 4 and 4 before, a BCD value 8 bytes up to version 4. A BCD field of version 5 falls
  // through to the current size rule.
  if (field.DataType == kDataTypeBlob) return version >= 4 ? 8 : 4;
  if (field.DataType == kDataTypeBcd && version <= 4) return 8;
  return ComputePhysicalSize(field.DataType, field.SubType, field.Size);
}

// The definition must be complete, 768 or 265 bytes, as the fixed offsets are not checked here.
// Below version 3 the entries after the scale sit two bytes earlier, so the old offset is read at
// 88 instead of 90 and the default text at 92 + 102 = 194 instead of 196.
TOldField DecodeOldField(std::uint8_t version, std::span<const std::uint8_t> definition) {
  const bool wide_layout = version >= 3;
  TOldField old;
  TFieldDescriptor& field = old.Field;
  field.FieldNumber = U16(definition, 0);
  field.Name = ShortText(definition, 2, 60);
  field.Description = ShortText(definition, 33, 100);
  field.DataType = definition[84];
  field.SubType = definition[85];
  field.Size = definition[86];
  field.Scale = definition[87];
  old.OldOffset = U16(definition, wide_layout ? 90 : 88);
  field.Required = definition[wide_layout ? 92 : 90] != 0;
  field.CharCase = version >= 4 ? definition[93] : kCharCaseNone;
  const std::size_t texts = wide_layout ? 94 : 92;
  field.MinValue = ShortText(definition, texts, 100);
  field.MaxValue = ShortText(definition, texts + 51, 100);
  field.DefaultValue = ShortText(definition, texts + 102, 100);
  // Comes last because OldValueSize reads the type, subtype and size set above.
  old.OldValueSize = OldValueSize(version, field);
  return old;
}

TIndexDescriptor DecodeOldIndex(std::uint8_t version, std::span<const std::uint8_t> definition) {
  const bool wide_layout = version >= 3;
  TIndexDescriptor index;
  index.Name = ShortText(definition.first(31), 0, 30);
  index.KeySize = wide_layout ? U16(definition, 31) : definition[31];
  const std::size_t flags = wide_layout ? 33 : 32;
  index.Descending = definition[flags] != 0;
  index.CaseInsensitive = definition[flags + 1] != 0;
  index.Unique = definition[flags + 2] != 0;
  index.Compression = wide_layout ? definition[36] : kNoCompression;
  if (index.Compression > kFullCompression) Corrupt(LEDRA_INDEXCORRUPT);
  const std::uint8_t count = definition[wide_layout ? 37 : 35];
  // Keeps the number loop inside the definition: 54 + 2 x 16 = 86 of 120 bytes in the wide layout,
  // 36 + 2 x 16 = 68 of 76 in the narrow one.
  if (count > kMaxOldKeyFields) Corrupt(LEDRA_INDEXCORRUPT);
  index.FieldCount = count;
  const std::size_t numbers = wide_layout ? 54 : 36;
  for (std::size_t i = 0; i < count; ++i) {
    index.FieldNumbers[i] = U16(definition, numbers + 2 * i);
    // The old definition has one direction for the whole index, so each key field receives the
    // same one.
    index.DescendingFields[i] = index.Descending;
  }
  return index;
}

}  // namespace

// The value is returned without a range check, so a file of the current format can be asked as
// well: its format byte also lies at offset 8.
std::uint8_t ReadTableFormatVersion(std::span<const std::uint8_t> file) {
  return Slice(file, 8, 1, LEDRA_HEADERCORRUPT)[0];
}

TOldDataHeader DecodeOldDataHeader(std::span<const std::uint8_t> file) {
  const std::span<const std::uint8_t> bytes =
      Slice(file, 0, kOldDataHeaderSize, LEDRA_HEADERCORRUPT);
  TOldDataHeader header;
  header.ChangeCount = static_cast<std::uint32_t>(I32(bytes, 0));
  header.BlobBlockSize = I32(bytes, 4);
  header.Version = bytes[8];
  // Rejected before the version picks a layout; a higher number would otherwise be read as the
  // wide one.
  if (header.Version > kLastOldFormat) Corrupt(LEDRA_HEADERCORRUPT);
  header.FirstFreeRecord = I32(bytes, 9);
  header.NextRecord = I32(bytes, 13);
  header.LastAutoInc = I32(bytes, 17);
  header.RecordSize = U16(bytes, 21);
  header.FieldCount = U16(bytes, 23);
  header.BlobFieldCount = U16(bytes, 25);
  header.LastUpdate = ReadDoubleLE(bytes.subspan(27, 8));
  // Cutting the area at 86 leaves 50 characters after the length byte at 35, so a damaged length
  // cannot draw the encrypted flag into the text.
  header.Description = ShortText(bytes.first(86), 35, kMaxTableDescriptionLength);
  header.Encrypted = bytes[86] != 0;
  header.PrimaryLanguage = U16(bytes, 103);
  header.SubLanguage = U16(bytes, 105);
  header.UserMajorVersion = U16(bytes, 107);
  header.UserMinorVersion = U16(bytes, 109);
  header.BlobRevision = header.Version >= 4 ? I32(bytes, 112) : 0;
  // Slots count from 1, so a NextRecord of 1 means an empty table and anything lower would give a
  // negative slot count. A record must at least hold its 9-byte prefix.
  if (header.NextRecord < 1 || header.FieldCount > kMaxFieldCount ||
      header.BlobFieldCount > header.FieldCount || header.RecordSize < kOldRecordPrefixSize) {
    Corrupt(LEDRA_HEADERCORRUPT);
  }
  return header;
}

TOldDataFile DecodeOldDataFile(std::span<const std::uint8_t> file) {
  TOldDataFile data;
  data.Header = DecodeOldDataHeader(file);
  const TOldDataHeader& header = data.Header;
  const std::int32_t definition_bytes = FieldDefinitionBytes(header.Version);
  // Proves that the definitions are present before FieldCount is used to reserve and loop. Three
  // fields of version 5 need 3 x 768 = 2304 bytes from offset 127.
  const std::span<const std::uint8_t> definitions =
      Slice(file, kOldDataHeaderSize, std::int64_t{header.FieldCount} * definition_bytes,
            LEDRA_HEADERCORRUPT);
  data.Fields.reserve(header.FieldCount);
  std::int32_t blob_fields = 0;
  for (std::size_t i = 0; i < header.FieldCount; ++i) {
    TOldField field = DecodeOldField(
        header.Version, definitions.subspan(i * static_cast<std::size_t>(definition_bytes),
                                            static_cast<std::size_t>(definition_bytes)));
    // The added 1 is the NULL byte: a version 3 BLOB field at offset 9 ends at 9 + 1 + 4 = 14, so
    // RecordSize must be 14 or more. An offset below 9 would overlap the prefix.
    if (field.OldOffset < kOldRecordPrefixSize ||
        std::int64_t{field.OldOffset} + 1 + field.OldValueSize > header.RecordSize) {
      Corrupt(LEDRA_FILECORRUPT);
    }
    if (field.Field.DataType == kDataTypeBlob) ++blob_fields;
    data.Fields.push_back(std::move(field));
  }
  if (blob_fields != header.BlobFieldCount) Corrupt(LEDRA_HEADERCORRUPT);
  data.RecordsOffset = kOldDataHeaderSize + std::int64_t{header.FieldCount} * definition_bytes;
  data.RecordSlots = header.NextRecord - 1;
  // The result is dropped on purpose; the call only proves that the whole slot area is there.
  // NextRecord 11 and RecordSize 100 need 10 x 100 = 1000 bytes after the definitions.
  Slice(file, data.RecordsOffset, std::int64_t{data.RecordSlots} * header.RecordSize,
        LEDRA_FILECORRUPT);
  return data;
}

std::span<const std::uint8_t> OldRecord(const TOldDataFile& data,
                                        std::span<const std::uint8_t> file, std::int32_t slot) {
  if (slot < 1 || slot > data.RecordSlots) Corrupt(LEDRA_FILECORRUPT);
  const std::int64_t size = data.Header.RecordSize;
  // Slot 1 starts right at RecordsOffset. The 64-bit size makes the product 64-bit, so a high slot
  // number does not overflow.
  return Slice(file, data.RecordsOffset + (slot - 1) * size, size, LEDRA_FILECORRUPT);
}

TOldIndexFile DecodeOldIndexFile(std::uint8_t version, std::span<const std::uint8_t> file) {
  const bool wide_layout = version >= 3;
  const std::span<const std::uint8_t> area =
      Slice(file, 0, wide_layout ? kOldIndexPageSize : 2560, LEDRA_INDEXCORRUPT);
  const std::size_t definition_bytes = wide_layout ? 120 : 76;
  TOldIndexFile index;
  index.ChangeCount = static_cast<std::uint32_t>(I32(area, 0));
  const std::uint8_t count = area[13];
  // Thirty secondary definitions and the primary one still fit the area: 14 + 31 x 120 = 3734 of
  // 4096 bytes, or 14 + 31 x 76 = 2370 of 2560.
  if (count > 30) Corrupt(LEDRA_INDEXCORRUPT);
  const auto definition = [&](std::size_t n) {
    return area.subspan(14 + n * definition_bytes, definition_bytes);
  };
  // Definition 0 belongs to the primary index and the secondary ones start at 1, which is why the
  // loop below includes count itself.
  index.Primary = DecodeOldIndex(version, definition(0));
  if (wide_layout && area[3978] != 0) index.Primary = {};
  for (std::size_t n = 1; n <= count; ++n) {
    index.Secondary.push_back(DecodeOldIndex(version, definition(n)));
  }
  if (version == kLastOldFormat) {
    const std::uint8_t text_fields = area[3891];
    // With at most 16 fields the last number is read at 3908 + 30 = 3938, short of the parameter
    // page number at 3950.
    if (text_fields > kMaxOldKeyFields) Corrupt(LEDRA_INDEXCORRUPT);
    index.Text.FieldCount = text_fields;
    for (std::size_t i = 0; i < text_fields; ++i) {
      index.Text.FieldNumbers[i] = U16(area, 3908 + 2 * i);
    }
    index.FirstParameterPage = I32(area, 3950);
    // Zero stays allowed: it means no chain, and ReadOldParameterPages returns an empty list for
    // it.
    if (index.FirstParameterPage < 0) Corrupt(LEDRA_INDEXCORRUPT);
  }
  return index;
}

std::vector<std::vector<std::uint8_t>> ReadOldParameterPages(std::span<const std::uint8_t> file,
                                                             std::int32_t first_page) {
  std::vector<std::vector<std::uint8_t>> pages;
  // Page 0 is the header area, so a sound chain is shorter than this count. A file of 12288 bytes
  // gives 3; a chain running 1, 2, 1, 2 is stopped in the fourth round, when three pages are
  // already collected.
  const auto page_count = static_cast<std::int64_t>(file.size() / kOldIndexPageSize);
  for (std::int32_t number = first_page; number != 0;) {
    // Each page at most once: a chain longer than the file's pages loops.
    if (number < 1 || static_cast<std::int64_t>(pages.size()) >= page_count) {
      Corrupt(LEDRA_INDEXCORRUPT);
    }
    const std::span<const std::uint8_t> page = Slice(file, std::int64_t{number} * kOldIndexPageSize,
                                                     kOldIndexPageSize, LEDRA_INDEXCORRUPT);
    // Copies the 4096 - 13 = 4083 data bytes, so the result does not depend on the file's bytes
    // staying in memory.
    pages.emplace_back(page.begin() + 13, page.end());
    number = I32(page, 7);
  }
  return pages;
}

TOldBlobHeader DecodeOldBlobHeader(std::span<const std::uint8_t> file) {
  const std::span<const std::uint8_t> bytes = Slice(file, 0, kOldBlobHeaderSize, LEDRA_MEMOCORRUPT);
  // The values are matched to the members by position, so this order must follow TOldBlobHeader;
  // swapping its two block members would still compile.
  return {static_cast<std::uint32_t>(I32(bytes, 0)), I32(bytes, 9), I32(bytes, 13)};
}

std::int32_t OldBlockNumber(std::uint8_t version, std::int32_t position, std::int32_t block_size) {
  // Zero has to leave here, as the range test below would reject it. Version 5 values pass through
  // unchecked. For an older file with 512-byte blocks, position 512 gives block 1 and 1536 gives
  // (1536 - 512) / 512 + 1 = 3.
  if (version >= kLastOldFormat || position == 0) return position;
  if (position < kOldBlobHeaderSize || block_size < 1) Corrupt(LEDRA_MEMOCORRUPT);
  return (position - kOldBlobHeaderSize) / block_size + 1;
}

}  // namespace dbe
