// One block of a BLOB file held in the cache: its 18-byte block header kept apart from the
// B - 18 data bytes (layout in blob_file_header.h). An encrypted table's blocks are decrypted as
// they are loaded and encrypted as they are saved, header and data together.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/files/buffer.h"
#include "dbengine/core/format/blob_file_header.h"

namespace dbe {

class TBlobFile;

class TBlock final : public TBuffer {
 public:
  explicit TBlock(TBlobFile& owner);

  // Also the block header.
  void AssignState(const TBuffer& other) override;
  // Also zeroes the block header.
  void Clear(std::uint8_t init_arg) override;
  // Unless pinned, Modified or Keep: the B-byte image in, decrypted when the table is
  // encrypted, split into block header and data.
  void LoadFrom(const std::uint8_t* source) override;
  // The B-byte image out, encrypted there when the table is encrypted.
  void SaveTo(std::uint8_t* destination) override;

  // Each setter marks the block modified only when the value changes.
  std::int32_t Previous() const { return header_.Previous; }
  void SetPrevious(std::int32_t block);
  std::int32_t Next() const { return header_.Next; }
  void SetNext(std::int32_t block);
  std::uint16_t Used() const { return header_.Used; }
  // Also the buffer's data size. Raises 10029 beyond the block's room (B - 18).
  void SetUsed(std::uint16_t used);
  std::int32_t RevisionTag() const { return header_.RevisionTag; }
  void SetRevisionTag(std::int32_t tag);
  std::int32_t TotalLength() const { return header_.TotalLength; }
  void SetTotalLength(std::int32_t length);

  // Copies from the data at offset; count is cut to the bytes used. Raises 10029 for a count
  // above the block's room or a range outside it. Returns the bytes copied.
  std::int32_t ReadData(std::int32_t offset, std::int32_t count, void* destination) const;
  // The first count bytes of the data, count cut to the bytes used; raises as ReadData does.
  std::span<const std::uint8_t> UsedData(std::int32_t count) const;
  // Copies to the data at offset; used := offset + count; marks the block modified. Raises 10029
  // for a count above the block's room or a range outside it. Returns count.
  std::int32_t WriteData(std::int32_t offset, std::int32_t count, const void* source);

 private:
  TBlobFile& File() const;
  // B - 18.
  std::int32_t Room() const;
  template <typename T>
  void SetChanged(T& field, T value);

  TBlockHeader header_;
};

}  // namespace dbe
