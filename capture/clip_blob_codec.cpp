// The clip blob's binary form (layout in clip_blob.h): writer and hardened reader.
#include <cstdint>
#include <limits>
#include <new>

#include "capture/blob_byte_cursor.h"
#include "capture/clip_blob.h"
#include "platform/classlib/exception.h"

namespace capture {

void KvClipFormatChunk::saveChunkIntoBinaryBlob(BlobByteWriter& writer) const {
  writer.WriteInt32(kChunkSentinel);
  writer.WriteUInt32(format_id_);
  writer.WriteUInt8(external_ ? 1 : 0);
  writer.WriteUInt32(retrieval_time_ms_);
  if (external_) return;
  writer.WriteUInt32(static_cast<std::uint32_t>(data_.size()));
  writer.WriteBytes(data_);
}

void KvClipFormatChunk::loadChunkFromBinaryBlob(KvClipBlob& blob, BlobByteReader& reader) {
  if (reader.ReadInt32() != kChunkSentinel) blob.addError(kSentinelErrorText, true);
  format_id_ = reader.ReadUInt32();
  blob.getFormatName(format_id_);  // so the format-name table knows the id
  external_ = reader.ReadUInt8() != 0;
  retrieval_time_ms_ = reader.ReadUInt32();
  data_.clear();
  if (external_) return;
  const std::uint32_t length = reader.ReadUInt32();
  // Lengths are signed 32-bit in memory; the reader checks the rest against what is left, so
  // no allocation is larger than the blob itself.
  if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    throw classlib::Exception(kLoadDiscrepancyMessage);
  }
  try {
    data_ = reader.ReadBytes(length);
  } catch (const std::bad_alloc&) {
    throw classlib::Exception("In KvClipFormatChunk::loadChunkFromBinaryBlob 5 failed to allocate");
  }
}

std::size_t KvClipBlob::calcSaveInternalClipboardDataAsBlobSizeInBytes() const {
  if (countChunksToSave() == 0) return 0;
  std::size_t size = kBlobHeaderSize + kBlobTrailerSize;
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (!chunk.shouldSaveChunk(*this)) continue;
    size += chunk.isExternal() ? kExternalChunkRecordSize
                               : kChunkRecordHeaderSize + chunk.getData().size();
  }
  return size;
}

std::vector<std::uint8_t> KvClipBlob::saveInternalClipboardDataAsBinaryBlob() const {
  std::vector<std::uint8_t> buffer(calcSaveInternalClipboardDataAsBlobSizeInBytes());
  if (!buffer.empty()) saveInternalClipboardDataIntoBinaryBlobMemory(buffer);
  return buffer;
}

void KvClipBlob::saveInternalClipboardDataIntoBinaryBlobMemory(
    std::span<std::uint8_t> buffer) const {
  BlobByteWriter writer(buffer);
  writer.WriteInt32(kBlobStartSentinel);
  writer.WriteInt32(kBlobVersion);
  writer.WriteUInt32(getHash());
  writer.WriteInt32(static_cast<std::int32_t>(countChunksToSave()));
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (chunk.shouldSaveChunk(*this)) chunk.saveChunkIntoBinaryBlob(writer);
  }
  writer.WriteInt32(kBlobEndSentinel);
  if (writer.Written() != buffer.size()) throw classlib::Exception(kSaveDiscrepancyMessage);
}

bool KvClipBlob::loadInternalClipboardDataFromBinaryBlob(std::span<const std::uint8_t> bytes) {
  reset();
  if (bytes.empty()) return true;
  BlobByteReader reader(bytes);
  if (reader.ReadInt32() != kBlobStartSentinel) addError(kSentinelErrorText, true);
  if (reader.ReadInt32() < kBlobVersion) {
    addError(kOldVersionErrorText, false);
    return false;
  }
  cached_hash_ = reader.ReadUInt32();
  // The count only drives the loop: each record is read from the bytes left, so a count
  // beyond them ends with the discrepancy error, never a large allocation.
  const std::int32_t count = reader.ReadInt32();
  for (std::int32_t i = 0; i < count; ++i) {
    KvClipFormatChunk chunk;
    chunk.loadChunkFromBinaryBlob(*this, reader);
    chunks_.push_back(std::move(chunk));
  }
  if (reader.ReadInt32() != kBlobEndSentinel) addError(kSentinelErrorText, true);
  if (reader.Consumed() != bytes.size()) throw classlib::Exception(kLoadDiscrepancyMessage);
  std::uint32_t scan_time_ms = 0;
  for (const KvClipFormatChunk& chunk : chunks_) scan_time_ms += chunk.getRetrievalTime();
  scan_time_ms_ = scan_time_ms;
  return true;
}

}  // namespace capture
