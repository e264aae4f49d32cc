/*
 * Builds the data, index and BLOB files of one small fixed table in memory, as the byte vectors a
 * reader would get from disk. Each builder starts from a zero-filled buffer and puts values at
 * fixed offsets, so a byte it does not touch reads as zero, NULL or empty. The version picks the
 * strides, offsets and value widths. The builders do not call each other, yet their output must
 * agree: the note position and tag in the first row have to match the block in the BLOB file, and
 * the index definitions number the fields in the order of the field list.
 */
#include "old_table_builder.h"

#include <cstring>

#include "dbengine/core/textindex/text_index_params.h"
#include "dbengine/core/engine/text_index_words.h"
#include "dbengine/core/values/bcd_currency.h"
#include "platform/classlib/bcd.h"

namespace dbe::old_tables {
namespace {

// The Put writers neither check bounds nor grow the buffer, so the caller must size it first.
void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void PutI32(Bytes& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
void PutF64(Bytes& bytes, std::size_t at, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  for (std::size_t i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
// A length byte and then the characters, with no terminator. The caller must keep the text within
// its slot: a field name starts 2 bytes into its definition and the description at 33, which
// leaves 30 characters for the name.
void PutText(Bytes& bytes, std::size_t at, const std::string& text) {
  bytes[at] = static_cast<std::uint8_t>(text.size());
  std::memcpy(bytes.data() + at + 1, text.data(), text.size());
}

struct TOldFieldSpec {
  std::string Name;
  std::uint8_t Type;
  std::uint8_t SubType;
  std::uint8_t Size;
  std::uint8_t Scale;
  std::int32_t ValueSize;  // in the old record, after the NULL byte
  std::uint16_t Offset = 0;
};

// Offsets start at 9, after the record's status byte and the RecordID at bytes 5 to 8, and each
// field takes one NULL byte plus its value. Name is at 9, Id at 9 + 1 + 11 = 21, Price at 26, and
// Notes at 35 up to version 4 or at 61 in version 5.
std::vector<TOldFieldSpec> Fields(const TOldTableOptions& options) {
  const std::uint8_t v = options.Version;
  std::vector<TOldFieldSpec> fields = {{options.FirstFieldName, 1, 0, 10, 0, 11},
                                       {"Id", 6, 29, 0, 0, 4},
                                       {"Price", 8, 0, 0, 2, v <= 4 ? 8 : 34},
                                       {"Notes", 3, 22, 0, 0, v >= 4 ? 8 : 4}};
  std::uint16_t offset = 9;
  for (TOldFieldSpec& field : fields) {
    field.Offset = offset;
    offset = static_cast<std::uint16_t>(offset + 1 + field.ValueSize);
  }
  return fields;
}

struct TOldRow {
  std::uint8_t Status;
  std::string Name;
  std::int32_t Id;
  bool HasPrice;
  double Price;
  bool HasNote;
};

Bytes DataFile(const TOldTableOptions& options) {
  const std::uint8_t v = options.Version;
  const std::vector<TOldFieldSpec> fields = Fields(options);
  // The last field ends the record: 40 bytes up to version 3, 44 in version 4 and 70 in version 5.
  const std::uint16_t record_size =
      static_cast<std::uint16_t>(fields.back().Offset + 1 + fields.back().ValueSize);
  const std::size_t definition_bytes = v >= 3 ? 768 : 265;
  const TOldRow rows[] = {{0, "pear", 1, true, 1.25, true},
                          {1, "apple", 2, false, 0, false},
                          {0, "fig", 3, true, 10.5, false}};
  Bytes bytes(127 + fields.size() * definition_bytes + 3 * std::size_t{record_size}, 0);
  PutI32(bytes, 0, 5);
  PutI32(bytes, 4, kOldBlockSize);
  bytes[8] = v;
  PutI32(bytes, 9, 2);
  // One more than the three slots written below; the reader is expected to turn this 4 into 3.
  PutI32(bytes, 13, 4);
  PutI32(bytes, 17, 3);
  PutU16(bytes, 21, record_size);
  PutU16(bytes, 23, static_cast<std::uint16_t>(fields.size()));
  PutU16(bytes, 25, 1);
  PutF64(bytes, 27, 700000.5);
  PutText(bytes, 35, "Old clips");
  bytes[86] = options.Encrypted ? 1 : 0;
  PutText(bytes, 87, options.Encrypted ? "scrambled" : "");
  PutU16(bytes, 107, 1);
  PutU16(bytes, 109, 2);
  if (v >= 4) PutI32(bytes, 112, kOldBlobRevision);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TOldFieldSpec& field = fields[i];
    const std::size_t at = 127 + i * definition_bytes;
    PutU16(bytes, at, static_cast<std::uint16_t>(i + 1));
    PutText(bytes, at + 2, field.Name);
    PutText(bytes, at + 33, "about " + field.Name);
    bytes[at + 84] = field.Type;
    bytes[at + 85] = field.SubType;
    bytes[at + 86] = field.Size;
    bytes[at + 87] = field.Scale;
    PutU16(bytes, at + (v >= 3 ? 90 : 88), field.Offset);
  }
  for (std::size_t slot = 0; slot < 3; ++slot) {
    const TOldRow& row = rows[slot];
    const std::size_t at = 127 + fields.size() * definition_bytes + slot * record_size;
    bytes[at] = row.Status;
    PutI32(bytes, at + 5, static_cast<std::int32_t>(slot + 1));  // RecordID
    // A 1 in the byte before the value marks it as present; a price or note that is skipped keeps
    // 0 there and so stays NULL.
    bytes[at + fields[0].Offset] = 1;
    std::memcpy(bytes.data() + at + fields[0].Offset + 1, row.Name.data(), row.Name.size());
    bytes[at + fields[1].Offset] = 1;
    PutI32(bytes, at + fields[1].Offset + 1, row.Id);
    if (row.HasPrice) {
      bytes[at + fields[2].Offset] = 1;
      const std::size_t value = at + fields[2].Offset + 1;
      if (v <= 4) {
        PutF64(bytes, value, row.Price);
      } else {
        // Currency counts ten-thousandths, so 1.25 becomes 12500. Both prices are exact in binary,
        // so the cast drops nothing.
        const auto currency = static_cast<classlib::Currency>(row.Price * 10000);
        classlib::WriteBcd(CurrencyToBcd(2, currency), std::span(bytes).subspan(value, 34));
      }
    }
    if (row.HasNote) {
      bytes[at + fields[3].Offset] = 1;
      // Both forms name the one block BlobFile writes, which begins at byte 512, right after the
      // header.
      PutI32(bytes, at + fields[3].Offset + 1, v >= 5 ? 1 : 512);  // block 1 (or its offset)
      if (v >= 4) PutI32(bytes, at + fields[3].Offset + 5, kFirstNoteTag);
    }
  }
  return bytes;
}

Bytes IndexFile(const TOldTableOptions& options) {
  const std::uint8_t v = options.Version;
  const bool wide = v >= 3;
  Bytes bytes(wide ? 4096 : 2560, 0);
  PutI32(bytes, 0, 3);
  // Counts the secondary indexes only; the primary one is always definition 0, directly after this
  // byte.
  bytes[13] = 1;
  const std::size_t definition_bytes = wide ? 120 : 76;
  const auto index = [&](std::size_t n, const std::string& name, std::uint16_t field) {
    const std::size_t at = 14 + n * definition_bytes;
    PutText(bytes, at, name);
    bytes[at + 31] = 12;  // the old key size: the upgrade works out the current one
    const std::size_t flags = wide ? 33 : 32;
    bytes[at + flags + 2] = 1;  // unique
    bytes[at + (wide ? 37 : 35)] = 1;
    PutU16(bytes, at + (wide ? 54 : 36), field);
  };
  index(0, "", 1);
  index(1, "ById", 2);
  if (v == 5) {
    bytes[3891] = 1;
    PutU16(bytes, 3908, 1);
    PutI32(bytes, 3950, 1);
    // The parameter page is appended at byte 4096, which makes it page 1. Its content starts at
    // byte 13: a word count, the word's length and letters, then two character sets, each behind
    // its own length.
    Bytes page(4096, 0);
    page[0] = 4;
    std::size_t at = 13;
    const auto put_int = [&](std::int32_t value) {
      PutI32(page, at, value);
      at += 4;
    };
    put_int(1);
    put_int(3);
    std::memcpy(page.data() + at, "FOX", 3);
    at += 3;
    for (const TCharSet& set :
         {TTextIndexWords::GetDefaultSpaceChars(), TTextIndexWords::GetDefaultIncludeChars()}) {
      // A set takes one bit for each of 256 characters, hence 32 bytes.
      put_int(32);
      const auto encoded = EncodeCharSet(set);
      std::memcpy(page.data() + at, encoded.data(), 32);
      at += 32;
    }
    bytes.insert(bytes.end(), page.begin(), page.end());
  }
  return bytes;
}

Bytes BlobFile(const TOldTableOptions& options) {
  const std::uint8_t v = options.Version;
  Bytes bytes(512 + kOldBlockSize, 0);
  PutI32(bytes, 0, 4);
  // The single block ends at 512 + 100 = 612, so older versions store 612 where version 5 stores
  // block number 2.
  PutI32(bytes, 13, v >= 5 ? 2 : 512 + kOldBlockSize);  // the next block (or the file's end)
  const std::size_t block = 512;
  PutU16(bytes, block + 8, 5);
  PutI32(bytes, block + 10, kFirstNoteTag);
  PutI32(bytes, block + 14, 5);
  std::memcpy(bytes.data() + block + 18, "hello", 5);
  return bytes;
}

}  // namespace

TOldTableFiles BuildOldTable(const TOldTableOptions& options) {
  return {DataFile(options), IndexFile(options), BlobFile(options)};
}

}  // namespace dbe::old_tables
