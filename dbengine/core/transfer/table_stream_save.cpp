// The cursor's save into the table stream format (layout in table_stream_format.h): the
// visible records in order (modes 0 and 1), or every record slot whose status is not active
// (mode 2), each with its fields in the cursor's order.
#include <cstdint>
#include <vector>

#include "dbengine/core/transfer/blob_field_bytes.h"
#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/transfer/table_stream_format.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

// Builds one stream from one cursor: the constructor fixes the field list, Save writes the header
// and then the records that the mode selects. The mode also decides whether record headers are
// written, and a loader has to be given the same mode, since the stream does not record it.
class TStreamSaver {
 public:
  TStreamSaver(TDataCursor& cursor, std::uint8_t mode) : cursor_(cursor), mode_(mode) {
    // Field positions count from 1. The list is taken once, so the descriptions and each record's
    // values follow the same order.
    for (std::int32_t position = 1; position <= cursor.GetFieldCount(); ++position) {
      fields_.push_back(cursor.GetFieldDescByIndex(position));
    }
  }

  std::vector<std::uint8_t> Save() {
    std::vector<TStreamField> descriptions;
    for (const TFieldDescriptor& field : fields_) {
      descriptions.push_back({field.DataType, field.PhysicalSize, field.Scale, field.Name});
    }
    writer_.Header(cursor_.GetSession().DataEngine().SignatureDigest(), descriptions);
    if (mode_ == kStreamChanges) {
      SaveChangedSlots();
    } else {
      SaveVisibleRecords();
    }
    // The buffer is moved out, so a saver is good for one Save.
    return std::move(writer_.Output());
  }

 private:
  void SaveVisibleRecords() {
    TCursorProgress progress(cursor_, cursor_.GetRecordCount());
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    std::int32_t done = 0;
    // The walk moves the cursor itself and does not restore its earlier position.
    cursor_.SetToBegin();
    while (cursor_.GetNextRecord(record) == 0) {
      // Only the local copy is changed: bytes 1-4 receive the physical record number, which
      // WriteHeader then decodes as PrefixValue.
      WriteInt32LE(cursor_.GetPhysicalRecordNumber(), std::span(record).subspan(1, 4));
      if (mode_ == kStreamWithHeaders) WriteHeader(record);
      WriteFields(record);
      progress.Report(++done);
    }
    progress.Finish();
  }

  // Every slot in physical order, whatever the cursor's index, range or filters.
  void SaveChangedSlots() {
    TDataFile& data_file = cursor_.Table()->DataFile();
    // One read scope covers both the slot count and the loop that relies on it.
    const TReadScope lock(cursor_);
    const std::int32_t slots = cursor_.GetRecordSlotCount();
    TCursorProgress progress(cursor_, slots);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
    for (std::int32_t slot = 1; slot <= slots; ++slot) {
      {
        // The handle lives just for the copy and is released before any field is written.
        const TRecordHandle stored(data_file, slot);
        const std::span<const std::uint8_t> bytes = stored.Bytes();
        // Stored bytes may be shorter than the record; clearing first keeps the previous slot's
        // tail out.
        std::fill(record.begin(), record.end(), std::uint8_t{0});
        std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
      }
      // With status bytes 0, 1, 0 in slots 1 to 3, only slot 2 is written, under number 2. A
      // deleted slot still carries its values, which the loader reads past.
      if (record[0] != kRecordActive) {
        WriteInt32LE(slot, std::span(record).subspan(1, 4));
        WriteHeader(record);
        WriteFields(record);
      }
      progress.Report(slot);
    }
    progress.Finish();
  }

  void WriteHeader(std::span<const std::uint8_t> record) {
    const TRecordPrefix prefix = DecodeRecordPrefix(record);
    writer_.RecordHeader({prefix.PrefixValue, prefix.RecordID, prefix.RecordHash, prefix.Status});
  }

  void WriteFields(std::span<const std::uint8_t> record) {
    for (const TFieldDescriptor& field : fields_) {
      value_.assign(static_cast<std::size_t>(FieldValueBytes(field)), 0);
      // GetField returns true for NULL, which takes the single byte 0 and nothing more.
      if (cursor_.GetField(field.FieldNumber, record, value_)) {
        writer_.UInt8(0);
        continue;
      }
      writer_.UInt8(1);
      if (field.DataType == kDataTypeBlob) {
        // GetField served only the NULL test here; the contents are read separately. A BLOB that
        // is empty but not NULL becomes presence 1 and length 0.
        const std::vector<std::uint8_t> contents = ReadBlobFieldBytes(cursor_, record, field);
        writer_.Int32(static_cast<std::int32_t>(contents.size()));
        writer_.Bytes(contents);
      } else {
        // The loader takes exactly the described size, so the value is cut or zero-filled to
        // PhysicalSize whatever FieldValueBytes gave.
        value_.resize(field.PhysicalSize, 0);
        writer_.Bytes(value_);
      }
    }
  }

  TDataCursor& cursor_;
  std::uint8_t mode_;
  std::vector<TFieldDescriptor> fields_;
  TStreamWriter writer_;
  std::vector<std::uint8_t> value_;
};

}  // namespace

std::vector<std::uint8_t> TDataCursor::SaveToStream(std::uint8_t mode, bool report_progress) {
  if (remote_) {
    std::vector<std::uint8_t> stream;
    RemoteRequest(
        REQUEST_SAVETOSTREAM, true,
        [&](TRemoteCall& call) {
          // Servers below 41700 do not expect a mode, and sending it would shift the rest of the
          // request.
          if (GetServerVersion() >= kStreamModeFrom) call.Write(mode);
          call.Write(report_progress);
        },
        [&](TReplyReader& reply) {
          const auto size = reply.ReadValue<std::int32_t>();
          stream = reply.ReadBytes();
          // The negative test comes first, because the cast would turn -1 into a huge length.
          if (size < 0 || stream.size() != static_cast<std::size_t>(size)) reply.Damaged();
          // The position and the record follow the stream in the reply and must be read in this
          // order.
          ReadReplyPosition(reply);
          ReadReplyRecord(reply, {});
        });
    return stream;
  }
  return TStreamSaver(*this, mode).Save();
}

}  // namespace dbe
