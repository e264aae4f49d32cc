// Record blocks: several records per call, read forward or backward from a position, re-read
// by bookmark, or written from field-value blocks. A remote cursor sends the block request and
// the serving engine runs the same operation on its own cursor.
#include <algorithm>
#include <cstring>

#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/records/field_access.h"

namespace dbe {
namespace {

// Per-record status in a returned record image.
constexpr std::uint8_t kBlockDone = 0;
// Covers two outcomes told apart by the code after it: DeleteRecordBlock stores 0 for a record it
// deleted, while a bookmark that finds no record is stored with LEDRA_KEYORRECDELETED.
constexpr std::uint8_t kBlockGone = 1;
constexpr std::uint8_t kBlockFailed = 2;
// A BLOB field's entry in a field-value block: presence, length, offset of the bytes.
constexpr std::int32_t kBlobValueBytes = 9;

// A value that must fill the destination exactly.
void ReadExactly(TReplyReader& reply, std::span<std::uint8_t> destination) {
  // A short read gives a smaller number and a negative return turns into a huge one under the
  // cast, so either fails the comparison.
  if (static_cast<std::size_t>(reply.ReadData(destination)) != destination.size()) {
    reply.Damaged();
  }
}

// Turns a record image into a pure status report: byte 0 holds the status, bytes 1 to 4 the error
// code in little-endian order, and the rest is zero. The field data is lost, so anything still
// needed from the image must be taken first, and the span must hold at least five bytes.
void MarkRecord(std::span<std::uint8_t> record, std::uint8_t status, TErrorCode code) {
  std::fill(record.begin(), record.end(), std::uint8_t{0});
  record[0] = status;
  WriteInt32LE(code, record.subspan(1, 4));
}

}  // namespace

// --- Local reads --------------------------------------------------------------------------------

TErrorCode TDataCursor::ReadRecordsForward(std::int32_t first, std::int32_t& count,
                                           std::span<std::uint8_t> records,
                                           std::span<std::uint8_t> bookmarks) {
  const auto record_size = static_cast<std::size_t>(GetRecordSize());
  const auto key_size = static_cast<std::size_t>(GetKeySize());
  // Nothing to read: the cursor does not move and the result is 0, not kAtEnd. With first at 1, a
  // count of 0 or below comes back as 0. Testing this before the size check also keeps a negative
  // count out of the cast to size_t.
  if (count < first) {
    count = first - 1;
    return 0;
  }
  // Slots are numbered from 1 and count is the last slot, not a number of records to add, so both
  // buffers must reach slot count even when first is higher than 1.
  if (first < 1 || records.size() < record_size * static_cast<std::size_t>(count) ||
      bookmarks.size() < key_size * static_cast<std::size_t>(count)) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  TErrorCode result = 0;
  std::int32_t slot = first;
  for (; slot <= count; ++slot) {
    const auto at = static_cast<std::size_t>(slot - 1);
    const std::span<std::uint8_t> record = records.subspan(at * record_size, record_size);
    const std::span<std::uint8_t> bookmark = bookmarks.subspan(at * key_size, key_size);
    if (GetNextRecord(record) != 0) {
      // Only the slot where the read stopped gets a cleared bookmark; the slots after it keep
      // whatever the caller had in them.
      ClearBookmark(bookmark);
      result = kAtEnd;
      break;
    }
    GetBookmark(bookmark);
  }
  // Gives the last filled slot on both ways out of the loop. With first 1 and count 10, four
  // remaining records stop the loop at slot 5 and give 4 with kAtEnd; a full block leaves slot at
  // 11 and gives 10 with 0.
  count = slot - 1;
  return result;
}

// Fills the slots from the last down to the first, so records met in reverse still lie in forward
// order in the buffer. A short block therefore ends up at the tail; compact moves it to the front,
// and without it the caller finds the records in the last count slots of the buffer it passed.
TErrorCode TDataCursor::ReadRecordsBackward(std::int32_t& count,
                                            std::span<std::uint8_t> records,
                                            std::span<std::uint8_t> bookmarks, bool compact) {
  const auto record_size = static_cast<std::size_t>(GetRecordSize());
  const auto key_size = static_cast<std::size_t>(GetKeySize());
  if (count < 0 || records.size() < record_size * static_cast<std::size_t>(count) ||
      bookmarks.size() < key_size * static_cast<std::size_t>(count)) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  TErrorCode result = 0;
  std::int32_t slot = count;
  for (; slot >= 1; --slot) {
    const auto at = static_cast<std::size_t>(slot - 1);
    const std::span<std::uint8_t> record = records.subspan(at * record_size, record_size);
    const std::span<std::uint8_t> bookmark = bookmarks.subspan(at * key_size, key_size);
    if (GetPriorRecord(record) != 0) {
      ClearBookmark(bookmark);
      result = kAtBeginning;
      break;
    }
    GetBookmark(bookmark);
  }
  // The loop stops on the first unfilled slot, so slot is also the zero-based index of the first
  // filled one. With 10 slots and three records, slots 10, 9 and 8 are filled, the loop stops at
  // 7, filled is 3 and the move starts at index 7.
  const std::int32_t filled = count - slot;
  if (compact && filled < count && filled > 0) {
    const auto from = static_cast<std::size_t>(slot);
    // Source and target can overlap, for example when seven of ten records move down by three
    // slots, so this has to be memmove. Records and bookmarks shift by the same number of slots to
    // stay paired.
    std::memmove(records.data(), records.data() + from * record_size,
                 static_cast<std::size_t>(filled) * record_size);
    std::memmove(bookmarks.data(), bookmarks.data() + from * key_size,
                 static_cast<std::size_t>(filled) * key_size);
  }
  count = filled;
  return result;
}

TErrorCode TDataCursor::ReadFirstRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                             std::span<std::uint8_t> bookmarks) {
  if (remote_) return RemoteBlockRead(REQUEST_READFIRSTRECORDBLOCK, {}, count, records, bookmarks);
  SetToBegin();
  return ReadRecordsForward(1, count, records, bookmarks);
}

TErrorCode TDataCursor::ReadNextRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                            std::span<std::uint8_t> bookmarks) {
  if (remote_) return RemoteBlockRead(REQUEST_READNEXTRECORDBLOCK, {}, count, records, bookmarks);
  // Carries on from wherever the cursor stands, so repeated calls walk through consecutive blocks.
  return ReadRecordsForward(1, count, records, bookmarks);
}

TErrorCode TDataCursor::ReadPriorRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                             std::span<std::uint8_t> bookmarks) {
  if (remote_) return RemoteBlockRead(REQUEST_READPRIORRECORDBLOCK, {}, count, records, bookmarks);
  return ReadRecordsBackward(count, records, bookmarks, true);
}

TErrorCode TDataCursor::ReadLastRecordBlock(std::int32_t& count, std::span<std::uint8_t> records,
                                            std::span<std::uint8_t> bookmarks) {
  if (remote_) return RemoteBlockRead(REQUEST_READLASTRECORDBLOCK, {}, count, records, bookmarks);
  SetToEnd();
  return ReadRecordsBackward(count, records, bookmarks, true);
}

TErrorCode TDataCursor::ReadAbsoluteRecordBlock(std::int32_t n, std::int32_t& count,
                                                std::span<std::uint8_t> records,
                                                std::span<std::uint8_t> bookmarks) {
  if (remote_) {
    return RemoteBlockRead(REQUEST_READABSOLUTERECORDBLOCK,
                           [n](TRemoteCall& call) { call.Write(n); }, count, records, bookmarks);
  }
  // The forward read steps to the next record before it reads, so the cursor is placed one before
  // the wanted record: for n of 5 it goes to 4 and the first record delivered is 5.
  SetToRecordNumber(n - 1);
  // For n of 1 or less there is no preceding record to stand on, so the block starts from the
  // beginning.
  if (n - 1 < 1) SetToBegin();
  return ReadRecordsForward(1, count, records, bookmarks);
}

TErrorCode TDataCursor::ReadBookmarkRecordBlock(std::int32_t n,
                                                std::span<const std::uint8_t> bookmark,
                                                bool return_to_bookmark, std::int32_t& count,
                                                std::span<std::uint8_t> records,
                                                std::span<std::uint8_t> bookmarks) {
  // Checked ahead of the remote branch because the key, cut to exactly the key size, is used by
  // both paths.
  if (bookmark.size() < static_cast<std::size_t>(GetKeySize())) RaiseError(LEDRA_HEADERCORRUPT);
  const std::span<const std::uint8_t> key = bookmark.first(static_cast<std::size_t>(GetKeySize()));
  if (remote_) {
    return RemoteBlockRead(
        REQUEST_READBOOKMARKRECORDBLOCK,
        [&](TRemoteCall& call) { call.Write(n).WriteData(key).Write(return_to_bookmark); }, count,
        records, bookmarks);
  }
  // A bookmark that cannot be found gives an empty block with kAtEnd, the same answer as a read
  // that finds no further records.
  if (!SetToBookmark(key, false)) {
    count = 0;
    return kAtEnd;
  }
  TErrorCode result = 0;
  try {
    // The forward read adds one step of its own, so n counts from the bookmarked record: 0 moves
    // back one and delivers that record first, 1 needs no move and delivers the one after it, 2
    // skips one more.
    if (n - 1 != 0) MoveBy(n - 1);
    result = ReadRecordsForward(1, count, records, bookmarks);
  } catch (...) {
    // The return to the bookmark is promised on failure too, so it is made before the exception
    // goes on.
    if (return_to_bookmark) SetToBookmark(key, true);
    throw;
  }
  if (return_to_bookmark) SetToBookmark(key, true);
  return result;
}

// Re-reads each bookmarked record in place. The outcome is reported per record in byte 0 of its
// image, so the caller must look there; the bookmarks are both input and output.
void TDataCursor::RefreshRecordBlock(std::int32_t count, std::span<std::uint8_t> records,
                                     std::span<std::uint8_t> bookmarks) {
  const auto record_size = static_cast<std::size_t>(GetRecordSize());
  const auto key_size = static_cast<std::size_t>(GetKeySize());
  if (count < 0 || records.size() < record_size * static_cast<std::size_t>(count) ||
      bookmarks.size() < key_size * static_cast<std::size_t>(count)) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  if (remote_) {
    std::int32_t delivered = count;
    // The bookmarks are written to the request before the reply is read into the same buffer. The
    // delivered count and the result code are dropped, since the status bytes carry the outcome.
    RemoteBlockRead(REQUEST_REFRESHRECORDBLOCK,
                    [&](TRemoteCall& call) {
                      call.WriteData(bookmarks.first(key_size * static_cast<std::size_t>(count)));
                    },
                    delivered, records, bookmarks);
    return;
  }
  // Done once ahead of the loop, so the whole block is read after a single refresh.
  if (!GetSession().StrictChangeDetection()) Refresh();
  for (std::int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::span<std::uint8_t> record = records.subspan(at * record_size, record_size);
    const std::span<std::uint8_t> bookmark = bookmarks.subspan(at * key_size, key_size);
    // The handler sits inside the loop so that an engine error marks one record and the rest are
    // still processed. Any other exception ends the whole call.
    try {
      if (!SetToBookmark(bookmark, false)) {
        MarkRecord(record, kBlockGone, LEDRA_KEYORRECDELETED);
        continue;
      }
      GetCurrentRecord(record, false);
      // Set after the read, because byte 0 belongs to the image that the read fills.
      record[0] = kBlockDone;
      GetBookmark(bookmark);
    } catch (const ELEDRAEngineError& error) {
      MarkRecord(record, kBlockFailed, error.ErrorCode());
    }
  }
}

// --- Local writes -------------------------------------------------------------------------------

std::int32_t TDataCursor::FieldValueBlockSize() const {
  std::int32_t size = 0;
  for (std::int32_t position = 1; position <= fields_.Count(); ++position) {
    const TFieldDescriptor& field = *fields_.ByPosition(position);
    // Each entry starts with a presence byte. A BLOB followed by a field of four value bytes takes
    // 9 + 5 = 14. Computed fields are counted as well, although their values are ignored on
    // writing.
    size += field.DataType == kDataTypeBlob ? kBlobValueBytes : 1 + FieldValueBytes(field);
  }
  return size;
}

// Walks the fields in position order with at as the running offset into the block. An error part
// way leaves earlier fields already written to the record, so the callers cancel and free its
// BLOBs.
void TDataCursor::WriteFieldValues(std::span<const std::uint8_t> values,
                                   std::span<const std::uint8_t> blob_data,
                                   std::span<std::uint8_t> record) {
  // An exact match is required, which keeps every later subspan inside the block.
  if (values.size() != static_cast<std::size_t>(FieldValueBlockSize())) {
    RaiseError(LEDRA_UNCOMPRESS);
  }
  std::size_t at = 0;
  for (std::int32_t position = 1; position <= fields_.Count(); ++position) {
    const TFieldDescriptor& field = *fields_.ByPosition(position);
    const bool present = values[at] != 0;
    if (field.DataType == kDataTypeBlob) {
      const std::int32_t length = ReadInt32LE(values.subspan(at + 1, 4));
      const std::int32_t offset = ReadInt32LE(values.subspan(at + 5, 4));
      // Advanced before any of the exits below, so the next field starts at the right offset
      // whether or not this BLOB is present.
      at += kBlobValueBytes;
      // An absent BLOB entry leaves the record's BLOB as it is, whereas an absent ordinary field
      // is set to null further down.
      if (!present) continue;
      // Signs are tested first so the casts are exact, and the sum is made in size_t so it cannot
      // overflow an int32. With 100 bytes of BLOB data, offset 90 and length 10 pass, while length
      // 11 is refused.
      if (length < 0 || offset < 0 ||
          static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > blob_data.size()) {
        RaiseError(LEDRA_UNCOMPRESS, field.Name);
      }
      OpenBlob(position, record, kBlobReadWrite, false, true);
      // Emptied first so a shorter value leaves no tail: 20 bytes written over 50 would otherwise
      // keep the last 30.
      TruncateBlob(position, record, 0, false);
      PutBlob(position, record, 0, blob_data.data() + offset, length, false);
      continue;
    }
    const auto width = static_cast<std::size_t>(FieldValueBytes(field));
    // The entry still has its place in the block and must be stepped over, but the value sent for
    // a computed field is not stored.
    if (field.Computed) {
      at += 1 + width;
      continue;
    }
    if (present) {
      PutField(position, record, values.subspan(at + 1, width));
    } else {
      PutField(position, record, std::nullopt);
    }
    at += 1 + width;
  }
}

// Adds a single record, so count ends as 0 or 1. An engine error in the local add is not thrown to
// the caller but written into the record image as a status and code.
void TDataCursor::AddRecordBlock(std::int32_t& count, std::span<const std::uint8_t> values,
                                 std::span<const std::uint8_t> blob_data,
                                 std::span<std::uint8_t> record,
                                 std::span<std::uint8_t> bookmark) {
  if (record.size() < static_cast<std::size_t>(GetRecordSize()) ||
      bookmark.size() < static_cast<std::size_t>(GetKeySize())) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  const std::span<std::uint8_t> image = record.first(static_cast<std::size_t>(GetRecordSize()));
  if (remote_) {
    RemoteRequest(REQUEST_ADDRECORDBLOCK, true,
                  [&](TRemoteCall& call) { call.WriteData(values).WriteData(blob_data); },
                  [&](TReplyReader& reply) {
                    count = reply.ReadValue<std::int32_t>();
                    // One record is sent, so any other count means the reply cannot be trusted.
                    // The reads that follow must keep the order of the reply: position, current
                    // record, image, bookmark.
                    if (count < 0 || count > 1) reply.Damaged();
                    ReadReplyPosition(reply);
                    ReadReplyRecord(reply, {});
                    ReadExactly(reply, image);
                    // A failed add leaves the caller's bookmark as it was.
                    std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
                    ReadExactly(reply, key);
                    if (count == 1) std::copy(key.begin(), key.end(), bookmark.begin());
                  });
    return;
  }
  count = 0;
  ClearRecordBuffer(image);
  try {
    WriteFieldValues(values, blob_data, image);
    AppendRecord(image, true, true, false, false, false);
    image[0] = kBlockDone;
    GetBookmark(bookmark);
    count = 1;
  } catch (const ELEDRAEngineError& error) {
    CancelRecord();
    // Must come before MarkRecord, which zeroes the image that this call works from.
    FreeRecordBlobs(image);
    MarkRecord(image, kBlockFailed, error.ErrorCode());
    return;
  } catch (...) {
    FreeRecordBlobs(image);
    throw;
  }
  // The BLOBs opened while writing the fields are released after a successful add too.
  FreeRecordBlobs(image);
}

// Rewrites the one record the bookmark points to. The bookmark is replaced on success, and count
// is 1 only when the change went through.
void TDataCursor::UpdateRecordBlock(std::int32_t& count, std::span<const std::uint8_t> values,
                                    std::span<const std::uint8_t> blob_data,
                                    std::span<std::uint8_t> record,
                                    std::span<std::uint8_t> bookmark) {
  if (record.size() < static_cast<std::size_t>(GetRecordSize()) ||
      bookmark.size() < static_cast<std::size_t>(GetKeySize())) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  const std::span<std::uint8_t> image = record.first(static_cast<std::size_t>(GetRecordSize()));
  const std::span<std::uint8_t> key = bookmark.first(static_cast<std::size_t>(GetKeySize()));
  if (remote_) {
    RemoteRequest(REQUEST_UPDATERECORDBLOCK, true,
                  [&](TRemoteCall& call) {
                    call.WriteData(key).WriteData(values).WriteData(blob_data);
                  },
                  [&](TReplyReader& reply) {
                    count = reply.ReadValue<std::int32_t>();
                    if (count < 0 || count > 1) reply.Damaged();
                    ReadReplyPosition(reply);
                    ReadReplyRecord(reply, {});
                    ReadExactly(reply, image);
                    ReadExactly(reply, key);
                  });
    return;
  }
  count = 0;
  try {
    if (!SetToBookmark(key, false)) {
      MarkRecord(image, kBlockGone, LEDRA_KEYORRECDELETED);
      return;
    }
    // The edit's change test compares the record it is given with the stored one.
    GetCurrentRecord(image, false);
    GetCurrentRecord(image, true);
    try {
      WriteFieldValues(values, blob_data, image);
    } catch (...) {
      // Cancels the edit when a field value is refused, then rethrows so the outer handler can
      // still turn an engine error into a record status.
      CancelRecord();
      throw;
    }
    ModifyRecord(image, true, true, false);
    image[0] = kBlockDone;
    GetBookmark(key);
    count = 1;
  } catch (const ELEDRAEngineError& error) {
    // The BLOBs are released while the image is intact, before the status overwrites it.
    FreeRecordBlobs(image);
    MarkRecord(image, kBlockFailed, error.ErrorCode());
    return;
  }
  FreeRecordBlobs(image);
}

void TDataCursor::DeleteRecordBlock(std::int32_t n, std::int32_t& count,
                                    std::span<std::uint8_t> records,
                                    std::span<std::uint8_t> bookmarks) {
  const auto record_size = static_cast<std::size_t>(GetRecordSize());
  const auto key_size = static_cast<std::size_t>(GetKeySize());
  if (n < 0 || records.size() < record_size * static_cast<std::size_t>(n) ||
      bookmarks.size() < key_size * static_cast<std::size_t>(n)) {
    RaiseError(LEDRA_HEADERCORRUPT);
  }
  if (remote_) {
    std::int32_t delivered = n;
    RemoteBlockRead(REQUEST_DELETERECORDBLOCK,
                    [&](TRemoteCall& call) {
                      call.WriteData(bookmarks.first(key_size * static_cast<std::size_t>(n)));
                    },
                    delivered, records, bookmarks);
    // The reply's own count covers the records delivered, not those deleted, so deletions are
    // counted from the statuses. One deleted, one not found and one failed give 1, because only
    // the first is kBlockGone with code 0.
    count = 0;
    for (std::int32_t i = 0; i < delivered; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) * record_size;
      if (records[at] == kBlockGone && ReadInt32LE(records.subspan(at + 1, 4)) == 0) ++count;
    }
    return;
  }
  count = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::span<std::uint8_t> record = records.subspan(at * record_size, record_size);
    const std::span<std::uint8_t> bookmark = bookmarks.subspan(at * key_size, key_size);
    try {
      if (!SetToBookmark(bookmark, false)) {
        MarkRecord(record, kBlockGone, LEDRA_KEYORRECDELETED);
        continue;
      }
      DeleteRecord(record, true);
      MoveBy(-1);
      // The caller's record buffer serves the delete first and takes the status afterwards. Code 0
      // is what marks a real deletion, and the remote branch above counts on it.
      MarkRecord(record, kBlockGone, 0);
      ++count;
    } catch (const ELEDRAEngineError& error) {
      MarkRecord(record, kBlockFailed, error.ErrorCode());
    }
  }
}

// --- Remote -------------------------------------------------------------------------------------

TErrorCode TDataCursor::RemoteBlockRead(TRequestCode code, const TRequestWriter& write,
                                        std::int32_t& count, std::span<std::uint8_t> records,
                                        std::span<std::uint8_t> bookmarks) {
  // Kept apart because count is also the output: the request sends this number and the reply is
  // read against it.
  const std::int32_t wanted = count;
  TRecordBlockResult result;
  RemoteRequest(code, true,
                [&](TRemoteCall& call) {
                  call.Write(wanted);
                  // The request always begins with the record count; block reads that have no
                  // further arguments pass an empty writer.
                  if (write) write(call);
                },
                [&](TReplyReader& reply) {
                  result = ReadRecordBlock(reply, wanted, GetRecordSize(), GetKeySize(), records,
                                           bookmarks);
                  ReadReplyPosition(reply);
                  ReadReplyRecord(reply, {});
                });
  // Assigned only after the request has returned, so a request that throws leaves the caller's
  // count unchanged.
  count = result.Count;
  return result.Result;
}

}  // namespace dbe
