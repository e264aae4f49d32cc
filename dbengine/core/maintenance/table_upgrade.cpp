/*
 * Brings a table from an older file format to the current one. TTableUpgrade::Run checks the
 * cursor, reads the whole data file into memory and decides by its format version whether there is
 * work to do. TUpgradeRun then builds a complete new table under a temporary name and exchanges
 * the files only when that has succeeded. Index keys are not converted: RepairTable builds them
 * afterwards on the exchanged table. Damage found in the old bytes travels as EOldTableCorrupt and
 * becomes the cursor's own error in TTableUpgrade::Run.
 */
#include "dbengine/core/maintenance/table_upgrade.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/cursor_callbacks.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_header.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/old_table_format.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/maintenance/old_value_texts.h"
#include "dbengine/core/maintenance/upgrade_files.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/bcd.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/date_time_format.h"

namespace dbe {
namespace {

// The status byte, the 4-byte prefix value and the 4-byte RecordID come first: 1 + 4 + 4 = 9.
constexpr std::size_t kRecordHashOffset = 9;

std::string Now() { return classlib::FormatDateTime("c", classlib::Now()); }

// Reports a step's percentage each time it has grown by the session's step, and 100 at the end.
class TStepReport {
 public:
  // A step below 1 is raised to 1; with 0, every call would report, even without any growth.
  TStepReport(const TDataCursor& cursor, std::string text, std::int32_t step_percent)
      : cursor_(cursor), text_(std::move(text)), step_(std::max(1, step_percent)) {}
  // With a step of 10 and a total of 200, 19 done is 9 percent and stays silent, while 20 done is
  // 10 percent and is reported. An empty total counts as 100 percent, which also avoids dividing
  // by zero.
  void Progress(std::int64_t done, std::int64_t total) {
    const auto percent = static_cast<std::int32_t>(total <= 0 ? 100 : done * 100 / total);
    if (percent - last_ < step_) return;
    last_ = percent;
    cursor_.DoStepProgress(text_, percent);
  }
  // Sent regardless of last_, so a listener can get 100 twice when Progress has already reached
  // it.
  void Done() { cursor_.DoStepProgress(text_, 100); }

 private:
  const TDataCursor& cursor_;
  std::string text_;
  std::int32_t step_;
  std::int32_t last_ = 0;
};

// An old index definition in the current form: the key size is the table creation's to work
// out, as the key images of the current format differ.
TIndexDescriptor CurrentIndex(TIndexDescriptor index) {
  index.KeySize = 0;
  index.NoKeyStatistics = false;
  return index;
}

// Older versions kept BCD values as 8-byte floats; one no currency can hold is damage.
classlib::TBcd OldBcdValue(const TFieldDescriptor& field, std::span<const std::uint8_t> bytes) {
  const double scaled = ReadDoubleLE(bytes) * static_cast<double>(classlib::kCurrencyScale);
  // Has to come before llround, whose result is unspecified for values outside its range; the
  // limit lies just under the 64-bit maximum of about 9.22e18. NaN and infinity are caught by
  // isfinite.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
    throw EOldTableCorrupt(LEDRA_FILECORRUPT);
  try {
    return CurrencyToBcd(field.Scale, static_cast<classlib::Currency>(std::llround(scaled)));
  } catch (const classlib::Exception&) {
    // Translated so that the one handler in TTableUpgrade::Run also covers values the BCD
    // conversion refuses.
    throw EOldTableCorrupt(LEDRA_FILECORRUPT);
  }
}

}  // namespace

// The pages form one stream: a count, that many stop words each preceded by its length, then two
// character sets each preceded by its size. The order of the reads is the stored layout, so it
// must not change.
TTextIndexParams DecodeOldTextIndexParams(const std::vector<std::vector<std::uint8_t>>& pages) {
  std::size_t page = 0;
  std::size_t position = 0;
  const auto read = [&](std::int64_t n) {
    // Tested before the cast, as a damaged length may be negative. Nothing longer than the current
    // page is accepted.
    if (pages.empty() || n < 0 || n > static_cast<std::int64_t>(pages[page].size())) {
      throw EOldTableCorrupt(LEDRA_INDEXCORRUPT);
    }
    // With pages of 10 bytes and position 8, a 4-byte item is taken from the start of the next
    // page and the last 2 bytes are skipped.
    const auto length = static_cast<std::size_t>(n);
    // An item is never split: one that does not fit the rest of a page starts the next one.
    if (position + length > pages[page].size()) {
      // The next page may be shorter than the one before, so the length is tested again. Running
      // out of pages throws, which keeps the page index valid for later reads.
      if (++page >= pages.size() || length > pages[page].size()) {
        throw EOldTableCorrupt(LEDRA_INDEXCORRUPT);
      }
      position = 0;
    }
    const std::span<const std::uint8_t> bytes(pages[page].data() + position, length);
    position += length;
    return bytes;
  };
  const auto read_int = [&] { return ReadInt32LE(read(4)); };
  const auto read_set = [&] {
    if (read_int() != kCharSetBytes) throw EOldTableCorrupt(LEDRA_INDEXCORRUPT);
    return DecodeCharSet(read(kCharSetBytes).data());
  };
  TTextIndexParams params;
  const std::int32_t count = read_int();
  if (count < 0) throw EOldTableCorrupt(LEDRA_INDEXCORRUPT);
  for (std::int32_t i = 0; i < count; ++i) {
    // The inner read_int takes the length first, then read takes that many bytes. The span points
    // into the page, so the word is copied on the next line. Each round uses up at least 4 bytes,
    // so an overlarge count ends in the exception above rather than in a long loop.
    const std::span<const std::uint8_t> word = read(read_int());
    params.StopWords.emplace_back(word.begin(), word.end());
  }
  params.SpaceChars = read_set();
  params.IncludeChars = read_set();
  return params;
}

namespace {

// One upgrade from the old files' bytes to the new table beside them.
class TUpgradeRun {
 public:
  TUpgradeRun(TDataCursor& cursor, const TOldDataFile& old_data,
              std::span<const std::uint8_t> data_bytes)
      : cursor_(cursor),
        directory_(*cursor.Directory()),
        engine_(cursor.GetSession().DataEngine()),
        files_(engine_, directory_.IsMemory()),
        name_(cursor.TableName()),
        version_text_(TDataEngine::GetTableVersionName(kTableFileFormat)),
        step_percent_(cursor.GetProgressStep()),
        old_(old_data),
        data_bytes_(data_bytes) {}

  // The old files are only read until the first Swap. A failure before that removes the temporary
  // files and leaves the old table as it was.
  void Run() {
    // A missing index file is no error: the definition then simply has no indexes beyond the
    // default.
    const std::optional<std::vector<std::uint8_t>> index_bytes =
        files_.ReadWhole(FileOf(name_, engine_.IndexExtension));
    std::optional<std::vector<std::uint8_t>> blob_bytes;
    if (old_.Header.BlobFieldCount > 0)
      blob_bytes = files_.ReadWhole(FileOf(name_, engine_.BlobExtension));
    TTableDefinition definition = Definition();
    std::optional<TTextIndexParams> text_params;
    if (index_bytes) text_params = AddIndexes(definition, *index_bytes);
    const std::string temp_name = TempTableName();
    try {
      BuildNewTable(temp_name, definition, text_params);
      // Comes after BuildNewTable has closed its cursor, because it edits the header in the file
      // itself, and a later flush could overwrite the change.
      SetBlobRevision(temp_name);
      if (blob_bytes) CopyBlobFile(temp_name, *blob_bytes);
    } catch (...) {
      // Covers all three kinds of file, however far the build came, and then passes the original
      // exception on.
      files_.DeleteQuietly({FileOf(temp_name, engine_.DataExtension),
                            FileOf(temp_name, engine_.IndexExtension),
                            FileOf(temp_name, engine_.BlobExtension)});
      throw;
    }
    // Outside the try block on purpose: once the first file is exchanged, the remaining temporary
    // files belong to the table, and the handler above would delete them.
    files_.Swap(FileOf(name_, engine_.DataExtension), FileOf(name_, engine_.DataUpgradeExtension),
                FileOf(temp_name, engine_.DataExtension));
    files_.Swap(FileOf(name_, engine_.IndexExtension), FileOf(name_, engine_.IndexUpgradeExtension),
                FileOf(temp_name, engine_.IndexExtension));
    if (old_.Header.BlobFieldCount > 0) {
      files_.Swap(FileOf(name_, engine_.BlobExtension), FileOf(name_, engine_.BlobUpgradeExtension),
                  FileOf(temp_name, engine_.BlobExtension));
    }
  }

 private:
  std::string FileOf(const std::string& table, const std::string& extension) const {
    return directory_.Path() + table + extension;
  }

  void BuildNewTable(const std::string& temp_name, const TTableDefinition& definition,
                     const std::optional<TTextIndexParams>& text_params) {
    TDataCursor temp(directory_);
    temp.SetTableName(temp_name);
    temp.Exclusive = true;
    temp.CreateTable(definition, false, true, text_params);
    cursor_.DoLog("Field definitions of " + name_ + " upgraded to latest table version " +
                  version_text_);
    CopyRecords(temp);
    // The keys and text-index words come from the closing repair's rebuild.
    TStepReport report(cursor_, "Upgrading index definitions for " + name_, step_percent_);
    // No index work happens at this point; the step is reported as complete so that listeners
    // still see it.
    report.Done();
    cursor_.DoLog("Index definitions of " + name_ + " upgraded to latest table version " +
                  version_text_);
    // Flushed and closed explicitly so that a failed write can surface here, inside the caller's
    // try block, before the files are touched directly.
    temp.FlushBuffers(true, false, true, true, true);
    temp.Close();
  }

  std::string TempTableName() const {
    for (;;) {
      const std::string name = "_upgrade" + std::to_string(engine_.Random(1000000000));
      if (!files_.Exists(FileOf(name, engine_.DataExtension))) return name;
    }
  }

  // Encryption and password are not carried over, as Run turns encrypted tables away before this.
  // The fields keep their old order and number, because ConvertFields pairs old and new ones by
  // position.
  TTableDefinition Definition() {
    const TOldDataHeader& header = old_.Header;
    TTableDefinition definition;
    // In the Windows layout, primary language 9 with sublanguage 1 gives 0x0409.
    definition.LocaleId = MakeLCID(MakeLangID(header.PrimaryLanguage, header.SubLanguage), 0);
    definition.UserMajorVersion = header.UserMajorVersion;
    definition.UserMinorVersion = header.UserMinorVersion;
    definition.Description = header.Description;
    // A block size of 500 becomes 504. CopyBlobFile works out the same figure for the block
    // layout, so both roundings must stay alike.
    definition.BlobBlockSize = RoundUpToMultiple(header.BlobBlockSize, 8);
    definition.LastAutoInc = header.LastAutoInc;
    TStepReport report(cursor_, "Upgrading field definitions for " + name_, step_percent_);
    std::int32_t done = 0;
    for (const TOldField& old_field : old_.Fields) {
      TFieldDescriptor field = old_field.Field;
      // A BLOB subtype other than memo or graphic falls back to 0.
      if (field.DataType == kDataTypeBlob && field.SubType != 0 && field.SubType != kSubTypeMemo &&
          field.SubType != kSubTypeGraphic) {
        field.SubType = 0;
      }
      // The comparison ignores case, so "recordid" is renamed to "_recordid" as well. Index
      // definitions refer to fields by number and are not affected.
      if (CompareIgnoreCase(field.Name, "RecordID") == 0 ||
          CompareIgnoreCase(field.Name, "RecordHash") == 0) {
        const std::string renamed = ("_" + field.Name).substr(0, 60);
        cursor_.DoLog("Field name '" + field.Name + "' is a reserved field name and has been " +
                      "changed to '" + renamed + "'");
        field.Name = renamed;
      }
      field.Compression = 0;
      definition.Fields.push_back(std::move(field));
      report.Progress(++done, static_cast<std::int64_t>(old_.Fields.size()));
    }
    // Needs the locale and the complete field list, so it runs after the loop.
    if (header.Version < kLastOldFormat) {
      RewriteOldValueTexts(engine_, definition.LocaleId, definition.Fields);
    }
    report.Done();
    return definition;
  }

  std::optional<TTextIndexParams> AddIndexes(TTableDefinition& definition,
                                             std::span<const std::uint8_t> index_bytes) {
    const TOldIndexFile old_index = DecodeOldIndexFile(old_.Header.Version, index_bytes);
    if (old_index.Primary.FieldCount > 0) definition.PrimaryIndex = CurrentIndex(old_index.Primary);
    for (const TIndexDescriptor& index : old_index.Secondary) {
      definition.SecondaryIndexes.push_back(CurrentIndex(index));
    }
    // Only the field list of the text index is taken over; its other settings keep their defaults.
    definition.TextIndex.FieldCount = old_index.Text.FieldCount;
    definition.TextIndex.FieldNumbers = old_index.Text.FieldNumbers;
    // Page 0 means that no parameters were stored, and CreateTable is then given none.
    if (old_index.FirstParameterPage == 0) return std::nullopt;
    return DecodeOldTextIndexParams(
        ReadOldParameterPages(index_bytes, old_index.FirstParameterPage));
  }

  // Fills the new table's slots with the old records, every one of them active.
  void CopyRecords(TDataCursor& temp) {
    TDataFile& data_file = temp.Table()->DataFile();
    TDataFileHeader& state = data_file.State();
    const std::vector<TFieldDescriptor>& fields = state.Fields();
    const auto record_size = static_cast<std::size_t>(state.Header().RecordSize);
    TStepReport report(cursor_, "Upgrading records for " + name_, step_percent_);
    std::int32_t last_record_id = 0;
    // Finds the highest RecordID for the new header: IDs 3, 0 and 7 give 7. The start at 0 keeps a
    // negative ID from ever becoming the counter.
    for (std::int32_t slot = 1; slot <= old_.RecordSlots; ++slot) {
      const std::int32_t id =
          ReadInt32LE(OldRecord(old_, data_bytes_, slot).subspan(kRecordIDAt, 4));
      last_record_id = std::max(last_record_id, id);
    }
    std::vector<std::uint8_t> record(record_size);
    for (std::int32_t slot = 1; slot <= old_.RecordSlots; ++slot) {
      const std::span<const std::uint8_t> old_record = OldRecord(old_, data_bytes_, slot);
      // The buffer is reused for each slot. Without this, bytes that a conversion leaves alone,
      // such as those of a NULL BCD value, would carry over from the record before.
      std::fill(record.begin(), record.end(), std::uint8_t{0});
      std::copy_n(old_record.begin(), kOldRecordPrefixSize, record.begin());
      // A RecordID of 0 or a duplicate is the closing repair's to mend.
      record[0] = kRecordActive;
      ConvertFields(slot, old_record, fields, record);
      // Computed anew after the conversion, because field values and layout may differ from those
      // the old hash was made of.
      const TMD5Digest hash = temp.ComputeRecordHash(record);
      std::copy(hash.begin(), hash.end(), record.begin() + kRecordHashOffset);
      TRecord* taken = nullptr;
      // The new table has to supply a free record for each old slot; failing that, the upgrade
      // stops with an error instead of dropping records.
      if (!data_file.TakeFreeRecord(nullptr, taken)) temp.RaiseError(LEDRA_HEADERCORRUPT);
      std::copy(record.begin(), record.end(), taken->Data());
      taken->SetStatus(kRecordActive);
      taken->SetPrefixValue(ReadInt32LE(std::span<const std::uint8_t>(record).subspan(1, 4)));
      // Ends the use of the record taken above; the pointer must not be used after this.
      data_file.ReleaseBuffer(taken);
      report.Progress(slot, old_.RecordSlots);
    }
    state.SetLastRecordID(last_record_id);
    report.Done();
    cursor_.DoLog(std::to_string(old_.RecordSlots) + " records of " + name_ +
                  " upgraded to latest table version " + version_text_);
  }

  // Each value is one flag byte, 0 for NULL, followed by its data, hence the 1 + size in both
  // spans. Old and new offsets are independent of each other, so fields may move or change in
  // width.
  void ConvertFields(std::int32_t slot, std::span<const std::uint8_t> old_record,
                     const std::vector<TFieldDescriptor>& fields,
                     std::vector<std::uint8_t>& record) {
    const std::uint8_t version = old_.Header.Version;
    std::int32_t blob_position = 0;
    for (std::size_t i = 0; i < old_.Fields.size() && i < fields.size(); ++i) {
      const TOldField& old_field = old_.Fields[i];
      const TFieldDescriptor& field = fields[i];
      const std::span<const std::uint8_t> from = old_record.subspan(
          old_field.OldOffset, 1 + static_cast<std::size_t>(old_field.OldValueSize));
      const std::span<std::uint8_t> to =
          std::span(record).subspan(field.Offset, 1 + static_cast<std::size_t>(field.PhysicalSize));
      if (field.DataType == kDataTypeBlob) {
        // Counts BLOB fields only, from 1, because the derived tag below depends on it.
        ++blob_position;
        to[0] = from[0];
        const std::int32_t block =
            OldBlockNumber(version, ReadInt32LE(from.subspan(1, 4)), old_.Header.BlobBlockSize);
        WriteInt32LE(block, to.subspan(1, 4));
        // Formats below 4 store no tag, so a distinct one is derived from the slot. With 2 BLOB
        // fields, the second one in slot 3 gets (3 - 1) * 2 + 2 = 6.
        const std::int32_t tag = version >= 4
                                     ? ReadInt32LE(from.subspan(5, 4))
                                     : (slot - 1) * old_.Header.BlobFieldCount + blob_position;
        WriteInt32LE(tag, to.subspan(5, 4));
      } else if (field.DataType == kDataTypeBcd && version <= 4) {
        to[0] = from[0];
        // A NULL value is not decoded, so leftover bytes behind its flag cannot be taken for
        // damage; the target's bytes stay zero.
        if (from[0] != 0) classlib::WriteBcd(OldBcdValue(field, from.subspan(1, 8)), to.subspan(1));
      } else if (field.DataType == kDataTypeInteger && field.SubType == kSubTypeAutoInc) {
        // An auto-increment value is marked as present whatever its old flag says, and its 4 bytes
        // are kept.
        to[0] = 1;
        std::copy_n(from.begin() + 1, 4, to.begin() + 1);
      } else {
        // Flag and data are copied together. Where the new field is wider, the rest stays zero
        // from the fill in CopyRecords; where it is narrower, the copy is cut off.
        std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
      }
    }
  }

  // The new data header's BLOB revision counter continues the old one.
  void SetBlobRevision(const std::string& temp_name) {
    const std::string file = FileOf(temp_name, engine_.DataExtension);
    std::vector<std::uint8_t> bytes = files_.ReadHead(file, kTableFileHeaderSize);
    // Decoding needs the complete header, so a shorter read counts as a read error.
    if (bytes.size() < static_cast<std::size_t>(kTableFileHeaderSize)) {
      engine_.RaiseError(LEDRA_READERR, {.TableName = file});
    }
    TDataHeader header = DecodeDataHeader(bytes);
    // Below format 4 the counter starts at the highest tag ConvertFields can derive: 2 BLOB fields
    // and 3 slots give 6, the tag of the last field in the last slot. The two formulas must be
    // changed together.
    header.BlobRevision = old_.Header.Version >= 4 ? old_.Header.BlobRevision
                                                   : old_.Header.BlobFieldCount * old_.RecordSlots;
    EncodeDataHeader(header, bytes);
    // The vector holds only the header, not the whole file. The last argument is false here and
    // left at its default in CopyBlobFile, which passes a complete file.
    files_.Rewrite(file, bytes, false);
  }

  // Blocks keep their order and only grow to the rounded size. With sizes 500 and 504, the block
  // at n = 2 moves from 1000 bytes behind the old header to 1008 bytes behind the new one.
  void CopyBlobFile(const std::string& temp_name, std::span<const std::uint8_t> old_bytes) {
    const std::uint8_t version = old_.Header.Version;
    const std::int32_t old_size = old_.Header.BlobBlockSize;
    const std::int32_t new_size = RoundUpToMultiple(old_size, 8);
    const TOldBlobHeader old_header = DecodeOldBlobHeader(old_bytes);
    TBlobHeader header;
    header.Common = NewCommonHeader(engine_.SignatureDigest());
    header.Common.ChangeCount = old_header.ChangeCount;
    header.FirstFreeBlock = OldBlockNumber(version, old_header.FirstFreeBlock, old_size);
    // Below version 5 the next block is the offset of the file's end.
    header.NextBlock = version >= kLastOldFormat || old_header.NextBlock == 0
                           ? old_header.NextBlock
                           : OldBlockNumber(version, old_header.NextBlock, old_size);
    // NextBlock is the number after the last block, so a value of 3 means 2 blocks. A value of 0
    // gives -1 and is refused below.
    const std::int64_t blocks = std::int64_t{header.NextBlock} - 1;
    // The size is tested first, which also protects the division. With 1250 bytes behind the
    // header and blocks of 500, only 2 whole blocks fit, so 3 are refused. The copy loop relies on
    // this to stay inside old_bytes.
    if (old_size < kBlockHeaderSize || blocks < 0 ||
        blocks > (static_cast<std::int64_t>(old_bytes.size()) - kOldBlobHeaderSize) / old_size) {
      throw EOldTableCorrupt(LEDRA_MEMOCORRUPT);
    }
    // The vector starts out zeroed, so the padding between the old and the new block size is zero.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(kTableFileHeaderSize + blocks * new_size));
    EncodeBlobHeader(header, std::span(bytes).first(kTableFileHeaderSize));
    TStepReport report(cursor_, "Upgrading BLOB blocks for " + name_, step_percent_);
    cursor_.DoLog("BLOB header of " + name_ + " upgraded to latest table version " + version_text_);
    for (std::int64_t n = 0; n < blocks; ++n) {
      const auto from =
          old_bytes.subspan(static_cast<std::size_t>(kOldBlobHeaderSize + n * old_size),
                            static_cast<std::size_t>(old_size));
      const auto to =
          std::span(bytes).subspan(static_cast<std::size_t>(kTableFileHeaderSize + n * new_size),
                                   static_cast<std::size_t>(new_size));
      // The whole block is copied first; the loop below then replaces its two leading 4-byte links
      // with block numbers, by the same conversion the records' references go through.
      std::copy(from.begin(), from.end(), to.begin());
      for (std::size_t link = 0; link < 8; link += 4) {  // previous and next block
        WriteInt32LE(OldBlockNumber(version, ReadInt32LE(from.subspan(link, 4)), old_size),
                     to.subspan(link, 4));
      }
      report.Progress(n + 1, blocks);
    }
    // Written in one go after the last block is converted, so damage found earlier leaves no
    // partly converted BLOB file.
    files_.Rewrite(FileOf(temp_name, engine_.BlobExtension), bytes);
    report.Done();
    cursor_.DoLog(std::to_string(blocks) + " BLOB blocks of " + name_ +
                  " upgraded to latest table version " + version_text_);
  }

  // After construction it serves only for log lines and progress; the new table is filled through
  // a cursor of its own.
  TDataCursor& cursor_;
  TDataDirectory& directory_;
  TDataEngine& engine_;
  TUpgradeFiles files_;
  std::string name_;
  std::string version_text_;
  std::int32_t step_percent_;
  // This reference and the span below point to data held by TTableUpgrade::Run, which must outlive
  // this object.
  const TOldDataFile& old_;
  std::span<const std::uint8_t> data_bytes_;
};

}  // namespace

void TDataCursor::UpgradeTable() { TTableUpgrade(*this).Run(); }

TTableUpgrade::TTableUpgrade(TDataCursor& cursor) : cursor_(cursor) {}

void TTableUpgrade::Run() {
  // The checks and file reads come after this commit, so that the bytes read from the file include
  // committed changes.
  cursor_.Directory()->CommitBeforeMaintenance();
  cursor_.CheckClosed();
  cursor_.CheckExclusive();
  cursor_.CheckWritable();
  // A remote table is handed over before any local path is built or file is read.
  if (cursor_.IsRemote()) return cursor_.RemoteUpgradeTable();
  TDataDirectory& directory = *cursor_.Directory();
  TDataEngine& engine = cursor_.GetSession().DataEngine();
  const TUpgradeFiles files(engine, directory.IsMemory());
  const std::string name = cursor_.TableName();
  const std::string version_text = TDataEngine::GetTableVersionName(kTableFileFormat);
  const std::string data_name = directory.Path() + name + engine.DataExtension;
  // Declared outside the try block and kept until the run ends, as TUpgradeRun works on a span
  // over these bytes.
  std::optional<std::vector<std::uint8_t>> data_bytes = files.ReadWhole(data_name);
  if (!data_bytes) cursor_.RaiseError(LEDRA_OSENOENT, data_name);
  try {
    const std::uint8_t version = ReadTableFormatVersion(*data_bytes);
    // A table at the current version, or at a higher one, ends with a log line and no exception.
    // Its files stay untouched, and neither the repair nor the clearing of the callbacks below
    // takes place.
    if (version == kTableFileFormat) {
      cursor_.DoLog(name + " is already at the highest table version of " + version_text +
                    ", upgrade aborted");
      return;
    }
    if (version > kTableFileFormat) {
      cursor_.DoLog(name + " is already at a higher table version then the current engine " +
                    "version, upgrade aborted");
      return;
    }
    const TOldDataFile old_data = DecodeOldDataFile(*data_bytes);
    cursor_.DoLog("Upgrade of table " + name + " to version " + version_text + " started at " +
                  Now());
    // The scrambling of old encrypted tables is unknown here: such a table cannot be read.
    if (old_data.Header.Encrypted) cursor_.RaiseError(LEDRA_NOTSUFFTABLERIGHTS);
    TUpgradeRun(cursor_, old_data, *data_bytes).Run();
  } catch (const EOldTableCorrupt& error) {
    // By now TUpgradeRun has removed its temporary files if it had begun to build them.
    cursor_.RaiseError(error.Code());
  }
  // The repair rebuilds every index and the text-index words, mends RecordIDs, the record count
  // and the chain of free slots, and stamps each record's revision tag into its first BLOB
  // blocks. Its close clears the callbacks, which the end line still needs.
  const TCursorCallbacks callbacks = cursor_.callbacks_;
  // Works on the table under its own name, so it must follow the exchange of the files. A failure
  // here comes when the new files are already in place.
  cursor_.RepairTable(false, true, true, true, false, true);
  cursor_.callbacks_ = callbacks;
  cursor_.DoLog("Upgrade of table " + name + " to version " + version_text + " completed at " +
                Now());
  // Restoring the callbacks undid the clearing by the repair's close, so the progress and log
  // callbacks are cleared again once the last line is logged.
  cursor_.SetStepProgressCallback(nullptr, nullptr);
  cursor_.SetLogCallback(nullptr, nullptr);
}

}  // namespace dbe
