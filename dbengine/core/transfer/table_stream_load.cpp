// The cursor's load of a table stream (layout in table_stream_format.h) into its table: every
// description is matched to a field by name, every value checked against the bytes that
// remain and converted when its type or size differs; records are appended (modes 0 and 1)
// or applied as appends, changes and deletions (mode 2).
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "dbengine/core/transfer/blob_field_bytes.h"
#include "dbengine/core/cursor/cursor_message_error.h"
#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/transfer/table_stream_format.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_conversion.h"
#include "dbengine/core/values/value_text.h"

namespace dbe {
namespace {

constexpr char kNullByteFault[] = "Invalid NULL byte in stream data";
constexpr char kValueFault[] = "Invalid data value in stream data";
constexpr char kBlobSizeFault[] = "Invalid BLOB field size in stream data";
constexpr char kBlobDataFault[] = "Invalid BLOB data value in stream data";

// Change kinds the error callback hears.
constexpr std::int32_t kKindAppend = 0;
constexpr std::int32_t kKindModify = 1;
constexpr std::int32_t kKindDelete = 2;

// Room beside the wider of the two values for a number's or a date's text.
constexpr std::size_t kConversionSlack = 64;

struct TStreamColumn {
  TStreamField stream;
  TFieldDescriptor table;
};

// Sets a flag for a scope and puts the old value back.
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
  ~TFlagScope() { flag_ = old_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

class TStreamLoader {
 public:
  TStreamLoader(TDataCursor& cursor, std::span<const std::uint8_t> stream, std::uint8_t mode)
      : cursor_(cursor), stream_(stream), reader_(stream), mode_(mode),
        progress_(cursor, static_cast<std::int64_t>(stream.size())) {}

  void Load() {
    if (stream_.empty()) {
      cursor_.DoProgress(100);
      return;
    }
    const std::array<TMD5Digest, 2> accepted = {
        cursor_.GetSession().DataEngine().SignatureDigest(),
        MD5DigestString(kDefaultEngineSignature)};
    const TStreamReader::THeader header = reader_.Header(accepted);
    version_ = header.Version;
    for (const TStreamField& field : header.Fields) {
      columns_.push_back({field, cursor_.FindField(field.Name)});
    }
    progress_.Report(static_cast<std::int64_t>(reader_.Position()));
    const TFlagScope keep_ids(cursor_.KeepRecordIDs,
                              mode_ == kStreamWithHeaders || cursor_.KeepRecordIDs);
    record_.assign(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
    while (reader_.Remaining() > 0 && !aborted_) {
      // Every record takes bytes of the stream, so the records are bounded by the bytes left.
      const std::size_t record_start = reader_.Position();
      if (mode_ == kStreamPlain) {
        cursor_.InitRecord(record_);
        ReadValues(false);
        cursor_.AppendRecord(record_, false, true, false, false, false);
      } else if (mode_ == kStreamWithHeaders) {
        const TStreamRecordHeader record_header = reader_.RecordHeader(version_);
        cursor_.InitRecord(record_);
        ReadValues(false);
        SetPrefix(record_header);
        cursor_.AppendRecord(record_, false, !HasHash(), false, false, true);
      } else {
        ApplyChange(reader_.RecordHeader(version_));
      }
      if (reader_.Position() == record_start) throw TStreamFault(kStreamFieldCountFault);
      progress_.Report(static_cast<std::int64_t>(reader_.Position()));
    }
    progress_.Finish();
  }

 private:
  bool HasHash() const { return version_ >= kStreamRecordHashVersion; }

  // Record number (bytes 1-4), RecordID and, from streams that carry it, RecordHash.
  void SetPrefix(const TStreamRecordHeader& header) {
    WriteInt32LE(header.RecordNumber, std::span(record_).subspan(1, 4));
    WriteInt32LE(header.RecordID, std::span(record_).subspan(5, 4));
    if (HasHash()) {
      std::copy(header.RecordHash.begin(), header.RecordHash.end(), record_.begin() + 9);
    }
  }

  // The record's values into the record buffer; a deleted record's are only read past.
  void ReadValues(bool deleted) {
    for (const TStreamColumn& column : columns_) {
      const std::uint8_t presence = reader_.UInt8(kNullByteFault);
      if (presence > 1) throw TStreamFault(kNullByteFault);
      if (presence == 0) {
        if (!deleted) cursor_.PutField(column.table.FieldNumber, record_, std::nullopt);
      } else if (column.table.DataType == kDataTypeBlob) {
        ReadBlobValue(column, deleted);
      } else {
        ReadValue(column, deleted);
      }
    }
  }

  void ReadBlobValue(const TStreamColumn& column, bool deleted) {
    if (column.stream.DataType != kDataTypeBlob) throw TStreamFault(kValueFault);
    const std::int32_t length = reader_.Int32(kBlobSizeFault);
    if (length < 0) throw TStreamFault(kBlobDataFault);
    const std::span<const std::uint8_t> contents =
        reader_.Bytes(static_cast<std::size_t>(length), kBlobDataFault);
    if (!deleted) WriteBlobFieldBytes(cursor_, record_, column.table, contents);
  }

  void ReadValue(const TStreamColumn& column, bool deleted) {
    // A BLOB's length and contents would be read as a value of the description's size.
    if (column.stream.DataType == kDataTypeBlob) throw TStreamFault(kValueFault);
    const std::span<const std::uint8_t> bytes = reader_.Bytes(column.stream.Size, kValueFault);
    const TFieldDescriptor& field = column.table;
    value_.assign(std::max<std::size_t>(bytes.size(), field.PhysicalSize) + kConversionSlack, 0);
    std::copy(bytes.begin(), bytes.end(), value_.begin());
    if (column.stream.DataType != field.DataType || column.stream.Size != field.PhysicalSize) {
      const bool to_text = field.DataType == kDataTypeString;
      // Text is converted uncut, so that a value too long for the field is refused below.
      const auto dest_size =
          static_cast<std::uint16_t>(to_text ? value_.size() : field.PhysicalSize);
      if (!ConvertFieldValue(column.stream.DataType, column.stream.Size, column.stream.Scale,
                             field.DataType, dest_size, field.Scale, value_)) {
        throw TStreamFault(kValueFault);
      }
      if (to_text && ValueText(value_).size() >= field.PhysicalSize) {
        throw TStreamFault(kValueFault);
      }
    }
    if (deleted) return;
    value_.resize(field.PhysicalSize);
    cursor_.PutField(field.FieldNumber, record_, std::span<const std::uint8_t>(value_));
  }

  void ApplyChange(const TStreamRecordHeader& header) {
    const std::int32_t slot = header.RecordNumber;
    const bool deleted = header.Status == kRecordDeleted;
    if (slot == 0 && deleted) {  // inserted and deleted again
      ReadValues(true);
      return;
    }
    if (!deleted) cursor_.ClearRecordBuffer(record_);
    ReadValues(deleted);
    SetPrefix(header);
    if (slot == 0) {
      Attempt(slot, kKindAppend, [&] {
        cursor_.AppendRecord(record_, false, !HasHash(), false, false, true);
      });
    } else if (deleted) {
      Attempt(slot, kKindDelete, [&] {
        PositionOn(slot);
        cursor_.DeleteRecord(record_, false);
      });
    } else {
      Attempt(slot, kKindModify, [&] {
        PositionOn(slot);
        // The edit starts from the record as the cursor read it.
        std::vector<std::uint8_t> current = cursor_.CurrentRecord();
        if (cursor_.GetCurrentRecord(current, true) != 0) {
          cursor_.RaiseError(LEDRA_KEYORRECDELETED);
        }
        cursor_.ModifyRecord(record_, true, false, false);
      });
    }
  }

  // Stands on the physical record through its key in the active index; 8708 when the record
  // is no longer there.
  void PositionOn(std::int32_t slot) {
    if (slot < 1 || slot > cursor_.GetRecordSlotCount()) cursor_.RaiseError(LEDRA_KEYORRECDELETED);
    const std::vector<std::uint8_t> stored = StoredRecord(slot);
    if (stored.empty() || stored[0] == kRecordDeleted) cursor_.RaiseError(LEDRA_KEYORRECDELETED);
    if (!cursor_.FindKey(false, stored, 0, false, 0) || cursor_.GetPhysicalRecordNumber() != slot) {
      cursor_.RaiseError(LEDRA_KEYORRECDELETED);
    }
  }

  // The slot's bytes as stored; empty for a slot the file does not have.
  std::vector<std::uint8_t> StoredRecord(std::int32_t slot) {
    if (slot < 1 || slot > cursor_.GetRecordSlotCount()) return {};
    std::vector<std::uint8_t> bytes;
    {
      const TReadScope lock(cursor_);
      const TRecordHandle stored(cursor_.Table()->DataFile(), slot);
      bytes.assign(stored.Bytes().begin(), stored.Bytes().end());
    }
    bytes.resize(std::max(bytes.size(), record_.size()), 0);
    return bytes;
  }

  // Runs one change until it succeeds or the error callback lets it go.
  template <typename Change>
  void Attempt(std::int32_t slot, std::int32_t kind, Change&& change) {
    for (bool retry = false;; retry = true) {
      try {
        change();
        return;
      } catch (const std::exception& error) {
        const TCursorCallback<TStreamErrorCallback>& callback = cursor_.ErrorCallback();
        if (!callback) throw;
        std::vector<std::uint8_t> stored;
        try {
          stored = StoredRecord(slot);
        } catch (const std::exception&) {
          // The callback hears of no stored record.
        }
        const std::int32_t answer =
            callback.Function(callback.UserData, slot, cursor_.GetRecordSize(), kind, retry,
                              error, record_, stored);
        if (answer == kStreamErrorFail) throw;
        if (answer == kStreamErrorAbort) {
          aborted_ = true;
          return;
        }
        if (answer != kStreamErrorRetry) return;
      }
    }
  }

  TDataCursor& cursor_;
  std::span<const std::uint8_t> stream_;
  TStreamReader reader_;
  std::uint8_t mode_;
  TCursorProgress progress_;
  std::int64_t version_ = 0;
  std::vector<TStreamColumn> columns_;
  std::vector<std::uint8_t> record_;
  std::vector<std::uint8_t> value_;
  bool aborted_ = false;
};

}  // namespace

void TDataCursor::LoadFromStream(std::span<const std::uint8_t> stream, std::uint8_t mode,
                                 bool report_progress, bool server_flag) {
  if (remote_) {
    return RemoteMove(REQUEST_LOADFROMSTREAM, [&](TRemoteCall& call) {
      call.Write(static_cast<std::int32_t>(stream.size())).WriteData(stream);
      if (GetServerVersion() >= kStreamModeFrom) call.Write(mode);
      call.Write(report_progress);
      if (GetServerVersion() >= kStreamModeFrom) call.Write(server_flag);
    });
  }
  try {
    TStreamLoader(*this, stream, mode).Load();
  } catch (const TStreamFault& fault) {
    RaiseCursorMessage(*this, LEDRA_LOADSTREAMERROR, fault.what());
  }
  if (mode != kStreamWithHeaders && !stream.empty()) SetToBegin();
}

}  // namespace dbe
