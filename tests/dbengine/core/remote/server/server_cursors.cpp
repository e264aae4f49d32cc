/*
 * Answers a client's cursor requests by running them on server-side cursors and writing the
 * outcome into the reply. Serve finds the cursor by the handle in the request and tries the
 * filter, maintenance and table handlers before its own codes. Opening, closing, index, flush and
 * BLOB requests run without a position. The navigation, editing and block requests carry the
 * client's position next, and SyncToClient applies it before their arguments are read. Owned and
 * borrowed cursors draw their handles from one counter, and filter entries must go before the
 * cursor they point to.
 */
#include "server_cursors.h"

#include <algorithm>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

// Consumes the key and both flags in full before acting, so the request's own arguments come next
// even when a flag makes the key irrelevant. When both flags are set, bof wins.
void SyncToClient(TDataCursor& cursor, TReplyReader& request) {
  const std::vector<std::uint8_t> key = request.ReadBytes();
  const bool bof = request.ReadValue<bool>();
  const bool eof = request.ReadValue<bool>();
  // The key is compared with and passed as a bookmark of this cursor, so another length cannot be
  // used, not even beside a flag.
  if (key.size() != static_cast<std::size_t>(cursor.GetKeySize())) request.Damaged();
  if (bof) {
    if (!cursor.Bof()) cursor.SetToBegin();
    return;
  }
  if (eof) {
    if (!cursor.Eof()) cursor.SetToEnd();
    return;
  }
  std::vector<std::uint8_t> current(key.size(), 0);
  cursor.GetBookmark(current);
  // Moves only when the cursor stands elsewhere. At either end the bookmark alone does not tell
  // the position, so the flags are tested as well.
  if (cursor.Bof() || cursor.Eof() || current != key) cursor.SetToBookmark(key, false);
}

namespace {

// The client's changed BLOB buffers into the server's buffers the record names.
void TakeBlobUploads(TDataCursor& cursor, std::span<std::uint8_t> record, TReplyReader& request) {
  const auto count = request.ReadValue<std::int32_t>();
  // Bounds the loop: a record cannot have more changed BLOBs than it has fields.
  if (count < 0 || count > cursor.GetFieldCount()) request.Damaged();
  for (std::int32_t i = 0; i < count; ++i) {
    const auto handle = request.ReadValue<std::int32_t>();
    request.ReadValue<bool>();
    const auto size = request.ReadValue<std::int32_t>();
    std::vector<std::uint8_t> data;
    // An empty BLOB is sent as size 0 with no data block. Reading one anyway would swallow the
    // next entry.
    if (size > 0) data = request.ReadBytes();
    if (size < 0 || data.size() != static_cast<std::size_t>(size)) request.Damaged();
    for (std::int32_t position = 1; position <= cursor.GetFieldCount(); ++position) {
      const TFieldDescriptor& field = cursor.GetFieldDesc(position);
      if (field.DataType != kDataTypeBlob) continue;
      // The record holds the negated handle just after the field's first byte: handle 5 matches a
      // stored -5. An upload that matches no BLOB field is dropped.
      if (ReadInt32LE(std::span<const std::uint8_t>(record).subspan(field.Offset + 1, 4)) != -handle) {
        continue;
      }
      // Emptied first so that a shorter upload cannot keep old bytes: 4 new bytes over 10 would
      // otherwise leave 6 behind.
      cursor.TruncateBlob(position, record, 0, false);
      cursor.PutBlob(position, record, 0, data.data(), size, false);
    }
  }
}

// Call it after the cursor has done its work, since it reports where the cursor stands now. The
// position block comes before the record, and the client reads them in that order.
void WriteMove(TDataCursor& cursor, TRequestBuffer& reply) {
  WritePositionBlock(reply, cursor.GetRemotePosition());
  reply.WriteData(cursor.CurrentRecord());
}

std::vector<std::uint8_t> ReadRecord(TDataCursor& cursor, TReplyReader& request) {
  std::vector<std::uint8_t> record = request.ReadBytes();
  // Cursor calls address fields by their offsets in the record, so a buffer of another size is
  // refused before it reaches them.
  if (record.size() != static_cast<std::size_t>(cursor.GetRecordSize())) request.Damaged();
  return record;
}

// A block request's records and bookmarks for count records.
struct TRecordBlock {
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
  // The product is formed in size_t: 10 records of 200 bytes with 16-byte keys give 2000 and 160
  // bytes.
  TRecordBlock(TDataCursor& cursor, std::int32_t count)
      : Records(static_cast<std::size_t>(std::max(count, 0)) *
                    static_cast<std::size_t>(cursor.GetRecordSize()),
                0),
        Bookmarks(static_cast<std::size_t>(std::max(count, 0)) *
                      static_cast<std::size_t>(cursor.GetKeySize()),
                  0) {}
  std::vector<std::uint8_t> Records;
  std::vector<std::uint8_t> Bookmarks;
};

}  // namespace

// Defined here because the header only declares TDataCursor, while destroying the map's
// unique_ptrs needs the whole type.
TServerCursors::TServerCursors() = default;
TServerCursors::~TServerCursors() = default;

// Filter entries and borrowed pointers go before the owned cursors, so no entry outlives its
// target. The handle counters run on, so an old handle is not given out again.
void TServerCursors::Clear() {
  filters_.clear();
  borrowed_.clear();
  cursors_.clear();
}

// Takes no ownership: the caller must call ForgetBorrowed before the cursor is destroyed. The
// counter is shared with created cursors, so a handle is never in both maps.
std::uint32_t TServerCursors::AddBorrowed(TDataCursor& cursor) {
  const std::uint32_t handle = next_handle_++;
  borrowed_[handle] = &cursor;
  return handle;
}

// Points the same handle at another cursor, so the client keeps its handle. The old cursor must
// still exist here, as its filters are dropped through it. An unknown handle or the same cursor
// changes nothing.
void TServerCursors::SetBorrowed(std::uint32_t handle, TDataCursor& cursor) {
  const auto found = borrowed_.find(handle);
  if (found == borrowed_.end() || found->second == &cursor) return;
  ForgetFilters(*found->second);
  found->second = &cursor;
}

void TServerCursors::ForgetBorrowed(std::uint32_t handle) {
  const auto found = borrowed_.find(handle);
  if (found == borrowed_.end()) return;
  ForgetFilters(*found->second);
  borrowed_.erase(found);
}

// Reads the handle from the request, so it must run before any other argument is read. The last
// line relies on Damaged raising for an unknown handle.
TDataCursor& TServerCursors::Cursor(TReplyReader& request) {
  const auto handle = request.ReadValue<std::uint32_t>();
  if (const auto found = cursors_.find(handle); found != cursors_.end()) return *found->second;
  const auto borrowed = borrowed_.find(handle);
  if (borrowed == borrowed_.end()) request.Damaged();
  return *borrowed->second;
}

bool TServerCursors::Serve(TRequestCode code, TReplyReader& request, TRequestBuffer& reply,
                           const std::function<TDataDirectory&(std::uint32_t)>& directory) {
  if (code == REQUEST_CREATECURSOR) {
    TDataDirectory& owner = directory(request.ReadValue<std::uint32_t>());
    const std::uint32_t handle = next_handle_++;
    cursors_[handle] = std::make_unique<TDataCursor>(owner);
    reply.WriteValue(handle);
    return true;
  }
  if (code == REQUEST_FREECURSOR) {
    const auto handle = request.ReadValue<std::uint32_t>();
    const auto found = cursors_.find(handle);
    // Only owned cursors are freed. A borrowed or unknown handle still counts as served.
    if (found != cursors_.end()) {
      ForgetFilters(*found->second);
      cursors_.erase(found);
    }
    return true;
  }
  // Each handler must leave the request unread when it returns false, because the next one and the
  // code below read from the same place.
  if (ServeFilter(code, request, reply) || ServeMaintenance(code, request, reply) ||
      ServeTables(code, request, reply)) {
    return true;
  }
  // Sends the block and then the position the read left the cursor at, so the client can follow a
  // move made by the block call.
  const auto block_reply = [&](TDataCursor& cursor, TErrorCode result, std::int32_t count,
                               const TRecordBlock& block) {
    WriteRecordBlock(reply, {result, count}, cursor.GetRecordSize(), cursor.GetKeySize(),
                     block.Records, block.Bookmarks);
    WriteMove(cursor, reply);
  };
  switch (code) {
    case REQUEST_OPENCURSOR: {
      TDataCursor& cursor = Cursor(request);
      const std::string name = request.ReadString();
      const bool exclusive = request.ReadValue<bool>();
      const bool read_only = request.ReadValue<bool>();
      // A statement's result is open already: the client only takes its description.
      if (!cursor.Active()) {
        // Set before Open so that it already holds while the table is being opened.
        cursor.ReadOnly = read_only;
        cursor.Open(name, exclusive);
      }
      cursor.Table()->WriteRemoteInfo(reply);
      WritePositionBlock(reply, cursor.GetRemotePosition());
      reply.WriteValue(static_cast<std::uint8_t>(cursor.ActiveIndex()));
      return true;
    }
    case REQUEST_CLOSECURSOR: {
      const std::uint32_t handle = request.ReadValue<std::uint32_t>();
      // A statement's result stays open for its statement.
      const auto found = cursors_.find(handle);
      if (found == cursors_.end()) return true;
      ForgetFilters(*found->second);
      // The closed cursor stays in the map, so the client can open it again under the same handle.
      // Only a free request removes it.
      found->second->Close();
      return true;
    }
    case REQUEST_SETINDEXNAME: {
      TDataCursor& cursor = Cursor(request);
      cursor.SetIndexName(request.ReadString());
      reply.WriteValue(static_cast<std::uint8_t>(cursor.ActiveIndex()));
      WriteMove(cursor, reply);
      return true;
    }
    case REQUEST_CANCELRECORD:
      Cursor(request).CancelRecord();
      return true;
    case REQUEST_FLUSHBUFFERS: {
      TDataCursor& cursor = Cursor(request);
      bool flags[5];
      // Read one by one into an array because the order in which C++ evaluates call arguments is
      // not fixed, while the order in the request is.
      for (bool& flag : flags) flag = request.ReadValue<bool>();
      cursor.FlushBuffers(flags[0], flags[1], flags[2], flags[3], flags[4]);
      return true;
    }
    case REQUEST_FLUSHOSBUFFERS:
      Cursor(request).FlushOSBuffers();
      return true;
    case REQUEST_OPENBLOB: {
      TDataCursor& cursor = Cursor(request);
      const auto field = request.ReadValue<std::uint16_t>();
      std::vector<std::uint8_t> record = ReadRecord(cursor, request);
      const auto mode = request.ReadValue<std::uint8_t>();
      const bool table_numbering = request.ReadValue<bool>();
      const bool auto_free = request.ReadValue<bool>();
      // Checked while still a plain number, before the cast to the enum.
      if (mode < kBlobRead || mode > kBlobTriggerView) request.Damaged();
      const std::int32_t size = cursor.OpenBlob(field, record, static_cast<TBlobOpenMode>(mode),
                                                table_numbering, auto_free);
      std::vector<std::uint8_t> data(static_cast<std::size_t>(size), 0);
      cursor.GetBlob(field, record, 0, data.data(), size, table_numbering);
      // The server's copy of the record goes back with the data, since OpenBlob worked on that
      // copy and not on the client's.
      reply.WriteData(record);
      reply.WriteValue(size);
      reply.WriteData(data);
      return true;
    }
    case REQUEST_FREEBLOB: {
      TDataCursor& cursor = Cursor(request);
      const auto field = request.ReadValue<std::uint16_t>();
      std::vector<std::uint8_t> record = ReadRecord(cursor, request);
      const bool table_numbering = request.ReadValue<bool>();
      cursor.FreeBlob(field, record, table_numbering, request.ReadValue<bool>());
      return true;
    }
    default:
      break;
  }
  // Lets through only the codes the last switch handles. Others return false here, before a handle
  // or position is read from a request that may have neither. A new positioned request needs an
  // entry in both switches.
  switch (code) {
    case REQUEST_SETTOBEGIN:
    case REQUEST_SETTOEND:
    case REQUEST_RESETRANGE:
    case REQUEST_REFRESH:
    case REQUEST_GETNEXTRECORD:
    case REQUEST_GETPRIORRECORD:
    case REQUEST_SETTORECNO:
    case REQUEST_SETTOBOOKMARK:
    case REQUEST_SETRANGE:
    case REQUEST_FIND:
    case REQUEST_LOCATE:
    case REQUEST_GETCURRECORD:
    case REQUEST_CLONECURRECORD:
    case REQUEST_APPENDRECORD:
    case REQUEST_MODIFYRECORD:
    case REQUEST_DELETERECORD:
    case REQUEST_READFIRSTRECORDBLOCK:
    case REQUEST_READNEXTRECORDBLOCK:
    case REQUEST_READPRIORRECORDBLOCK:
    case REQUEST_READLASTRECORDBLOCK:
    case REQUEST_READABSOLUTERECORDBLOCK:
    case REQUEST_READBOOKMARKRECORDBLOCK:
    case REQUEST_REFRESHRECORDBLOCK:
    case REQUEST_ADDRECORDBLOCK:
    case REQUEST_UPDATERECORDBLOCK:
    case REQUEST_DELETERECORDBLOCK:
      break;
    default:
      return false;
  }
  TDataCursor& cursor = Cursor(request);
  // The position follows the handle and precedes the arguments, so this must stay between the two.
  SyncToClient(cursor, request);
  switch (code) {
    case REQUEST_SETTOBEGIN:
      cursor.SetToBegin();
      break;
    case REQUEST_SETTOEND:
      cursor.SetToEnd();
      break;
    case REQUEST_RESETRANGE:
      cursor.ResetRange();
      break;
    case REQUEST_REFRESH:
      cursor.Refresh();
      break;
    case REQUEST_GETNEXTRECORD:
    case REQUEST_GETPRIORRECORD: {
      // Clamped instead of refused: 0 reads one record and 5000 reads 1000, so the loop below runs
      // at least once.
      const auto wanted = std::clamp(request.ReadValue<std::int32_t>(), 1, 1000);
      std::int32_t count = 0;
      std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
      std::vector<std::pair<TErrorCode, TRemotePosition>> reads;
      std::vector<std::vector<std::uint8_t>> records;
      while (count < wanted) {
        const TErrorCode result = code == REQUEST_GETNEXTRECORD ? cursor.GetNextRecord(record)
                                                                : cursor.GetPriorRecord(record);
        // Position and record are kept per step because the next step moves the cursor. They are
        // buffered because the count, known only after the loop, leads the reply.
        reads.emplace_back(result, cursor.GetRemotePosition());
        records.push_back(cursor.CurrentRecord());
        ++count;
        // The failing read is part of the answer. If five are wanted and the third returns a code,
        // count is 3 and the last entry carries that code.
        if (result != 0) break;
      }
      reply.WriteValue(count);
      for (std::size_t i = 0; i < reads.size(); ++i) {
        reply.WriteValue(static_cast<std::uint16_t>(reads[i].first));
        WritePositionBlock(reply, reads[i].second);
        reply.WriteData(records[i]);
      }
      // Returns past the closing WriteMove, as each entry already holds its own position and
      // record.
      return true;
    }
    case REQUEST_SETTORECNO: {
      const bool done = cursor.SetToRecordNumber(request.ReadValue<std::int32_t>());
      // The outcome is written ahead of the position and record that the shared ending adds.
      reply.WriteValue(done);
      break;
    }
    case REQUEST_SETTOBOOKMARK: {
      const std::vector<std::uint8_t> bookmark = request.ReadBytes();
      const bool ignore = request.ReadValue<bool>();
      reply.WriteValue(cursor.SetToBookmark(bookmark, ignore));
      break;
    }
    case REQUEST_SETRANGE: {
      const std::vector<std::uint8_t> start = request.ReadBytes();
      const std::vector<std::uint8_t> end = request.ReadBytes();
      cursor.SetRange(true, start, 0, end, 0);
      break;
    }
    case REQUEST_FIND: {
      const std::vector<std::uint8_t> key = request.ReadBytes();
      const auto field_count = request.ReadValue<std::int32_t>();
      const bool nearest = request.ReadValue<bool>();
      const auto partial = request.ReadValue<std::int16_t>();
      request.ReadValue<bool>();
      reply.WriteValue(cursor.FindKey(true, key, field_count, nearest, partial));
      break;
    }
    case REQUEST_LOCATE: {
      const auto field_count = request.ReadValue<std::int32_t>();
      const std::vector<std::uint8_t> number_bytes = request.ReadBytes();
      // Field numbers are two bytes each, low byte first: {3, 0, 1, 1} gives 3 and 257. The
      // division drops an odd last byte, so the loop stays inside the buffer.
      std::vector<std::uint16_t> numbers(number_bytes.size() / 2);
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = static_cast<std::uint16_t>(number_bytes[2 * i] | (number_bytes[2 * i + 1] << 8));
      }
      const std::vector<std::uint8_t> values = request.ReadBytes();
      const bool case_insensitive = request.ReadValue<bool>();
      const auto partial = request.ReadValue<std::int32_t>();
      request.ReadValue<bool>();
      reply.WriteValue(cursor.Locate(field_count, numbers, values, case_insensitive, partial));
      break;
    }
    case REQUEST_GETCURRECORD:
    case REQUEST_CLONECURRECORD: {
      // Sent for both codes although only the first uses it. It has to be read either way to reach
      // the record behind it.
      const bool for_edit = request.ReadValue<bool>();
      std::vector<std::uint8_t> record = ReadRecord(cursor, request);
      const TErrorCode result = code == REQUEST_GETCURRECORD
                                    ? cursor.GetCurrentRecord(record, for_edit)
                                    : cursor.CloneCurrentRecord(record);
      reply.WriteValue(static_cast<std::uint16_t>(result));
      WritePositionBlock(reply, cursor.GetRemotePosition());
      reply.WriteData(record);
      return true;
    }
    case REQUEST_APPENDRECORD:
    case REQUEST_MODIFYRECORD:
    case REQUEST_DELETERECORD: {
      std::vector<std::uint8_t> record = ReadRecord(cursor, request);
      if (code == REQUEST_APPENDRECORD) {
        bool flags[5];
        for (bool& flag : flags) flag = request.ReadValue<bool>();
        // Follows the flags in the request and must run before the append, so that the record's
        // BLOB buffers hold the client's data when it is stored.
        TakeBlobUploads(cursor, record, request);
        cursor.AppendRecord(record, flags[0], flags[1], flags[2], flags[3], flags[4]);
      } else if (code == REQUEST_MODIFYRECORD) {
        bool flags[3];
        for (bool& flag : flags) flag = request.ReadValue<bool>();
        TakeBlobUploads(cursor, record, request);
        cursor.ModifyRecord(record, flags[0], flags[1], flags[2]);
      } else {
        cursor.DeleteRecord(record, request.ReadValue<bool>());
      }
      WriteMove(cursor, reply);
      // Sent besides the current record: this is the client's own buffer as the call left it.
      reply.WriteData(record);
      return true;
    }
    case REQUEST_ADDRECORDBLOCK:
    case REQUEST_UPDATERECORDBLOCK: {
      // An add starts from a zeroed key, while an update takes the client's. Both send the key
      // back as the call leaves it.
      std::vector<std::uint8_t> key(static_cast<std::size_t>(cursor.GetKeySize()), 0);
      if (code == REQUEST_UPDATERECORDBLOCK) {
        key = request.ReadBytes();
        if (key.size() != static_cast<std::size_t>(cursor.GetKeySize())) request.Damaged();
      }
      const std::vector<std::uint8_t> values = request.ReadBytes();
      const std::vector<std::uint8_t> blob_data = request.ReadBytes();
      std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
      std::int32_t count = 0;
      if (code == REQUEST_ADDRECORDBLOCK) {
        cursor.AddRecordBlock(count, values, blob_data, record, key);
      } else {
        cursor.UpdateRecordBlock(count, values, blob_data, record, key);
      }
      reply.WriteValue(count);
      WriteMove(cursor, reply);
      reply.WriteData(record);
      reply.WriteData(key);
      return true;
    }
    default: {
      auto wanted = request.ReadValue<std::int32_t>();
      // Tested before the buffers are allocated, since their size grows with it. Unlike the
      // single-record reads, a count out of range is refused, not clamped.
      if (wanted < 0 || wanted > 10000) request.Damaged();
      TRecordBlock block(cursor, wanted);
      TErrorCode result = 0;
      // Goes in as the number wanted and may come back changed by the read calls. Refresh and
      // delete do not touch it, so they answer with the wanted count.
      std::int32_t count = wanted;
      switch (code) {
        case REQUEST_READFIRSTRECORDBLOCK:
          result = cursor.ReadFirstRecordBlock(count, block.Records, block.Bookmarks);
          break;
        case REQUEST_READNEXTRECORDBLOCK:
          result = cursor.ReadNextRecordBlock(count, block.Records, block.Bookmarks);
          break;
        case REQUEST_READPRIORRECORDBLOCK:
          result = cursor.ReadPriorRecordBlock(count, block.Records, block.Bookmarks);
          break;
        case REQUEST_READLASTRECORDBLOCK:
          result = cursor.ReadLastRecordBlock(count, block.Records, block.Bookmarks);
          break;
        case REQUEST_READABSOLUTERECORDBLOCK: {
          const auto n = request.ReadValue<std::int32_t>();
          result = cursor.ReadAbsoluteRecordBlock(n, count, block.Records, block.Bookmarks);
          break;
        }
        case REQUEST_READBOOKMARKRECORDBLOCK: {
          const auto n = request.ReadValue<std::int32_t>();
          const std::vector<std::uint8_t> bookmark = request.ReadBytes();
          const bool back = request.ReadValue<bool>();
          result = cursor.ReadBookmarkRecordBlock(n, bookmark, back, count, block.Records,
                                                  block.Bookmarks);
          break;
        }
        case REQUEST_REFRESHRECORDBLOCK:
        case REQUEST_DELETERECORDBLOCK: {
          block.Bookmarks = request.ReadBytes();
          // Here the client names the records, so its bookmarks replace the zeroed ones. Three
          // records with 16-byte keys need exactly 48 bytes, or the call would work past the end.
          if (block.Bookmarks.size() !=
              static_cast<std::size_t>(wanted) * static_cast<std::size_t>(cursor.GetKeySize())) {
            request.Damaged();
          }
          if (code == REQUEST_REFRESHRECORDBLOCK) {
            cursor.RefreshRecordBlock(wanted, block.Records, block.Bookmarks);
          } else {
            std::int32_t deleted = 0;
            cursor.DeleteRecordBlock(wanted, deleted, block.Records, block.Bookmarks);
          }
          break;
        }
        default:
          return false;
      }
      block_reply(cursor, result, count, block);
      return true;
    }
  }
  // Shared ending for the requests that leave the switch with break: the client gets the new
  // position and record after any result already written.
  WriteMove(cursor, reply);
  return true;
}

}  // namespace dbe
