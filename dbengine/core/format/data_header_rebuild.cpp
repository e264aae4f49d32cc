/*
 * Makes a new header for a damaged data file from its table's known fields, and works out a block
 * size from another file's header and length. The rebuild lays out the fields, takes over stored
 * counters and settings if the old header fits that layout, then walks the record slots. The
 * record hashes show whether the layout fits the data and which records may raise the counters.
 * The input bytes are only read; the result is handed back to the caller.
 */
#include "dbengine/core/format/data_header_rebuild.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_header.h"
#include "dbengine/core/format/header_check.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/known_field_definitions.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

// Per place, what is left of the stored definition there: a place the file no longer holds,
// or whose bytes do not decode, matches no known field.
std::vector<TFieldDescriptor> StoredDefinitions(std::span<const std::uint8_t> file,
                                                std::size_t count) {
  std::vector<TFieldDescriptor> stored(count);
  for (std::size_t place = 0; place < count; ++place) {
    const std::size_t at = kTableFileHeaderSize + place * kFieldDescriptorSize;
    // Place 2 starts at 512 + 2 x 768 = 2048 and needs the file to reach 2816. Later places lie
    // further on, so the loop can stop and they stay default.
    if (at + kFieldDescriptorSize > file.size()) break;
    try {
      stored[place] = DecodeFieldDescriptor(file.subspan(at, kFieldDescriptorSize));
    } catch (const std::exception&) {
      stored[place] = TFieldDescriptor{};
    }
  }
  return stored;
}

// A stored header whose settings and counters can be believed: this engine's, plain, and of
// the layout the known fields give.
bool IsTrustedHeader(const TDataHeader& stored, const TDataFileHeader& rebuilt,
                     const TMD5Digest& signature) {
  const TDataHeader& header = rebuilt.Header();
  // The counts and record size come from the rebuilt layout, so SetFieldDescriptors must have run
  // before. One mismatch rejects the whole header.
  return stored.Common.Format == kTableFileFormat && stored.Common.Signature == signature &&
         !stored.Encrypted && stored.FieldCount == header.FieldCount &&
         stored.BlobFieldCount == header.BlobFieldCount &&
         stored.RecordSize == header.RecordSize && IsValidBlobBlockSize(stored.BlobBlockSize) &&
         stored.IndexPageSize >= TIndexFile::kMinPageSize &&
         stored.IndexPageSize <= TIndexFile::kMaxPageSize && stored.IndexPageSize % 8 == 0;
}

// The record without its BLOB references, as its RecordHash covers it.
TMD5Digest HashOf(std::span<const std::uint8_t> record, std::span<const TFieldDescriptor> fields,
                  bool has_blob_fields) {
  const auto body = record.subspan(kRecordPrefixSize);
  if (!has_blob_fields) return MD5DigestBuffer(body);
  // Bytes not copied stay zero instead of being removed, so the fields keep their offsets in the
  // hashed body.
  std::vector<std::uint8_t> kept(record.size(), 0);
  for (const TFieldDescriptor& field : fields) {
    if (field.DataType == kDataTypeBlob) continue;
    // A field takes one byte more than its PhysicalSize: offset 25 with size 4 covers bytes 25 to
    // 29, so end is 30.
    const std::size_t end =
        std::min<std::size_t>(record.size(), field.Offset + 1u + field.PhysicalSize);
    if (field.Offset >= end) continue;
    std::copy(record.begin() + field.Offset, record.begin() + static_cast<std::ptrdiff_t>(end),
              kept.begin() + field.Offset);
  }
  return MD5DigestBuffer(std::span(kept).subspan(kRecordPrefixSize));
}

// What the active records tell the counters: the largest RecordID and BLOB revision tag, and
// how many there are and are sound.
struct TRecordSurvey {
  std::int32_t Active = 0;
  std::int32_t Sound = 0;
  std::int32_t LargestRecordID = 0;
  std::int32_t LargestRevisionTag = 0;
};

// Active is counted before the hash test, but only a record that passes it feeds the maxima: a
// garbled RecordID near 2147483647 would otherwise push the counter to the end of its range.
TRecordSurvey SurveyRecords(std::span<const std::uint8_t> records, std::int32_t record_size,
                            std::span<const TFieldDescriptor> fields, bool has_blob_fields) {
  TRecordSurvey survey;
  const auto size = static_cast<std::size_t>(record_size);
  for (std::size_t at = 0; at + size <= records.size(); at += size) {
    const auto record = records.subspan(at, size);
    if (record[kStatusAt] != kRecordActive) continue;
    ++survey.Active;
    const TMD5Digest hash = HashOf(record, fields, has_blob_fields);
    if (!std::equal(hash.begin(), hash.end(), record.begin() + kRecordHashAt)) continue;
    ++survey.Sound;
    survey.LargestRecordID = std::max(survey.LargestRecordID, RecordIDOf(record));
    for (const TFieldDescriptor& field : fields) {
      // A zero byte at the field's offset means there is no reference to read; otherwise the tag
      // is the 4 bytes from offset + 5.
      if (field.DataType != kDataTypeBlob || record[field.Offset] == 0) continue;
      survey.LargestRevisionTag =
          std::max(survey.LargestRevisionTag, ReadInt32LE(record.subspan(field.Offset + 5u, 4)));
    }
  }
  return survey;
}

}  // namespace

std::optional<TRebuiltDataHeader> RebuildDataHeader(std::span<const std::uint8_t> file,
                                                    std::span<const TFieldDescriptor> known,
                                                    const TDataHeaderSettings& settings,
                                                    const TMD5Digest& signature) {
  if (known.empty()) return std::nullopt;
  const std::optional<std::vector<TFieldDescriptor>> fields =
      LayOutFromKnownFields(StoredDefinitions(file, known.size()), known);
  if (!fields) return std::nullopt;

  TRebuiltDataHeader rebuilt;
  TDataFileHeader& state = rebuilt.State;
  state.CreateNew(signature);
  // Sets the counts and record size that the trust check and the slot arithmetic below depend on;
  // a layout over the table limits ends the rebuild here.
  if (state.SetFieldDescriptors(*fields) != LEDRA_NONE) return std::nullopt;
  state.SetHeaderInfo(settings.LocaleId, settings.UserMajorVersion, settings.UserMinorVersion,
                      false, TMD5Digest{}, "", settings.BlobBlockSize, settings.IndexPageSize,
                      0);
  // The copy is taken after the layout is set, so its counts and record size stay in step with the
  // definitions in state.
  TDataHeader header = state.Header();
  if (file.size() >= static_cast<std::size_t>(kTableFileHeaderSize)) {
    const TDataHeader stored = DecodeDataHeader(file);
    if (IsTrustedHeader(stored, state, signature)) {
      header.Common.ChangeCount = stored.Common.ChangeCount;
      header.LastRecordID = stored.LastRecordID;
      header.LastAutoInc = stored.LastAutoInc;
      header.BlobRevision = stored.BlobRevision;
      header.LastUpdate = stored.LastUpdate;
      header.Description = stored.Description;
      header.LocaleId = stored.LocaleId;
      header.UserMajorVersion = stored.UserMajorVersion;
      header.UserMinorVersion = stored.UserMinorVersion;
      header.BlobBlockSize = stored.BlobBlockSize;
      header.IndexPageSize = stored.IndexPageSize;
    }
  }

  const std::int64_t data_offset = DataOffsetOf(static_cast<std::int32_t>(fields->size()));
  // A file cut before its first slot gives a negative difference, taken as 0: no slots, and an
  // empty span below.
  const std::int64_t record_bytes =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(file.size()) - data_offset);
  // Rounds down: 1050 bytes of 100-byte records give 10 slots. The cap of 2147483646 leaves room
  // for NextRecord, which is one higher.
  rebuilt.RecordSlots = static_cast<std::int32_t>(std::min<std::int64_t>(
      record_bytes / header.RecordSize, std::numeric_limits<std::int32_t>::max() - 1));
  const auto records = file.subspan(
      std::min(file.size(), static_cast<std::size_t>(data_offset)),
      static_cast<std::size_t>(rebuilt.RecordSlots) * header.RecordSize);
  const TRecordSurvey survey =
      SurveyRecords(records, header.RecordSize, *fields, header.BlobFieldCount > 0);
  // A file without active records passes, as nothing in it contradicts the layout; a single sound
  // record is enough to confirm it.
  if (survey.Active > 0 && survey.Sound == 0) return std::nullopt;
  rebuilt.SoundRecords = survey.Sound;

  // The repair that follows counts the records again and mends the free-slot chain; the
  // counters start where no sound record's number or tag can be handed out again.
  header.FirstFreeRecord = 0;
  header.NextRecord = rebuilt.RecordSlots + 1;
  header.RecordCount = survey.Active;
  // A stored counter can be ahead of the surviving records or behind them, so the larger value is
  // kept. The survey starts at 0, which also lifts a negative stored value.
  header.LastRecordID = std::max(header.LastRecordID, survey.LargestRecordID);
  header.BlobRevision = std::max(header.BlobRevision, survey.LargestRevisionTag);
  header.HeaderChanged = true;
  state.RestoreHeader(header);
  return rebuilt;
}

std::optional<std::int32_t> BlockSizeOfFile(const TCommonHeader& common, std::int32_t next_block,
                                            std::int64_t file_size, std::int64_t first_at,
                                            const TMD5Digest& signature, std::int32_t smallest,
                                            std::int32_t largest) {
  if (common.Format != kTableFileFormat || common.Signature != signature) return std::nullopt;
  // Ruling out a count of 1 or less also keeps the divisor below from being zero.
  if (next_block <= 1 || file_size <= first_at) return std::nullopt;
  const std::int64_t bytes = file_size - first_at;
  const std::int64_t blocks = std::int64_t{next_block} - 1;
  if (bytes % blocks != 0) return std::nullopt;
  // With next_block 4, first_at 1024 and a file of 13312 bytes, 12288 bytes over 3 blocks give
  // 4096.
  const std::int64_t size = bytes / blocks;
  if (size < smallest || size > largest || size % 8 != 0) return std::nullopt;
  return static_cast<std::int32_t>(size);
}

}  // namespace dbe
