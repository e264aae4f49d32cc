// The BLOB file of a table: its 512-byte header (encrypted as a whole in an encrypted table),
// the free-block list and the cache of its blocks (TBlock), which hold the values of the
// table's BLOB and memo fields as chains. Layout in blob_file_header.h.
// Owned by the table (TTableFileOwner), which sets BlockSize and Encrypted from its data header
// before opening or creating the file, and uses it only when the table has BLOB fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/blob_read_pattern.h"
#include "dbengine/core/format/header_check.h"

namespace dbe {

class TBlock;

class TBlobFile : public TBufferedFile {
 public:
  TBlobFile(TFileEngine& engine, TTableFileOwner& table);
  ~TBlobFile() override;

  // The table's name, as every message about it.
  std::string GetFileName() const override;
  // Raises 8961 for a block size a table cannot have, 9217 for a short header, 12035 or 12036
  // for another format or a foreign signature; with AcceptDamagedHeader a newer format or a
  // foreign signature is taken for a damaged header instead, which RepairHeader reports and
  // mends.
  void Open() override;
  // Set by a table opened for verify or repair: the blocks behind a damaged header are read.
  bool AcceptDamagedHeader = false;
  // A new file: format 6, the engine's signature, no blocks; nothing is written yet. Raises
  // 8961 for a block size a table cannot have.
  void CreateFile() override;

  std::unique_ptr<TBuffer> NewBuffer() override;
  // 8963.
  [[noreturn]] void RaiseCorrupt() override;
  // 9479 when one more block would pass the engine's largest table file.
  void CheckGrowth() override;
  void CountNewBuffer() override;
  std::int32_t GetMaxBuffers() override;
  std::int32_t GetReserveCount() override { return 1; }
  // Final and inline: a chain's read asks them for every value.
  std::int32_t GetBufferSize() final { return BlockSize; }
  std::int32_t GetBufferDataSize() final { return BlockSize - kBlockHeaderSize; }
  std::int64_t GetDataOffset() final { return kTableFileHeaderSize; }
  // A damaged block count below 0 raises 8963: no block of such a file can be reached.
  std::int32_t GetLastBufferNumber() final {
    if (header_.NextBlock < 1) RaiseCorrupt();
    return header_.NextBlock - 1;
  }
  std::int32_t GetChangeCount() final {
    return static_cast<std::int32_t>(header_.Common.ChangeCount);
  }
  std::int32_t GetSearchDepth() override { return 4; }
  std::int32_t GetGrowBy() override { return 32; }
  // GetBlobReadAhead: a chain's reader sets how far to read.
  std::int32_t GetReadAheadCount(TDataCursor* cursor, std::uint8_t direction) override;
  // ReadAheadBlocks, at least 1 and at most the blocks the cache holds.
  std::int32_t GetBlobReadAhead() const;
  // A value's first read takes several blocks before its length is known; most values (a memo
  // beside a larger BLOB) need fewer, and a scan would fill the cache with its neighbours.
  bool LoadsReadAheadOnDemand() const override { return true; }
  // A block's image fills the block, the room after its bytes zeroed.
  bool SavesWholeBuffers() const override { return true; }
  // An encrypted block is decrypted where it was read.
  bool LoadsChangeReadArea() const override { return Encrypted; }
  // Values read in the order they were written (a filter's scan over memos) lie in consecutive
  // blocks: such a run of misses grows to this many bytes per read instead of a page per value.
  static constexpr std::int32_t kSequentialReadBytes = 64 * 1024;
  std::int32_t GetSequentialReadAhead() override {
    return std::max(1, kSequentialReadBytes / std::max(1, BlockSize));
  }
  void ReadHeader() override;
  // A remote table: the header image the server sent (no file is open).
  void ReadRemoteHeader(std::span<const std::uint8_t> header);
  bool WriteHeader(bool force) override;
  void MarkHeaderChanged() override;
  // Cuts the file back to its header; no blocks, an empty free list.
  void Empty() override;
  // Raises 8961 when the free-block head is not a block of the file; true otherwise.
  bool VerifyHeader(TDataCursor* cursor) override;
  // The cursor that carries the repair mode and the log is not asked yet: only verifies,
  // silently, and mends nothing.
  bool RepairHeader(TDataCursor* cursor) override;
  // Reports every fault through log and, unless verify_only, mends the header in memory and
  // cuts a partial block off the end of the file. True when nothing was wrong. The caller
  // writes the mended header.
  bool RepairHeader(bool verify_only, const THeaderLog& log);
  bool HeaderChanged() override;
  // No cursor test exists at this level: a change is never reported here.
  bool CursorTableChanged(TDataCursor*) final { return false; }
  // The buffered file's peeks, without its indirect calls.
  bool PeekImage(TDataCursor* cursor, std::int32_t number, std::int32_t count,
                 const std::uint8_t*& image) {
    return PeekImageIn(*this, cursor, number, count, image, nullptr);
  }
  bool PeekImageRun(TDataCursor* cursor, std::int32_t number, std::int32_t count,
                    const std::uint8_t*& image, std::int32_t& following) {
    return PeekImageIn(*this, cursor, number, count, image, &following);
  }
  void SaveHeaderState(std::any& state) const override;
  void RestoreHeaderState(const std::any& state) override;

  // The head of the free-block list, or the next block number when the list is empty.
  std::int32_t GetFreeBlock() const;
  // Marks the header changed when the head differs.
  void SetFreeBlock(std::int32_t block);
  // 0, or a block of the file.
  bool IsValidFreeBlock(std::int32_t block) const;
  // A block for a chain: the list's head, or a new block at the end when the list is empty.
  // The block comes back pinned and zeroed, and the list's head moves on to its next. A head
  // that is not a block of the file raises 8963. False (block nullptr) when the cursor's change
  // test finds the table changed.
  bool TakeFreeBlock(TDataCursor* cursor, TBlock*& block);

  // Blocks the first read of a value of the field takes, before its length is known: as many
  // as the field's last value took (a field's values are mostly of one size) and, when the
  // next read of its last value took the blocks right behind it, the follower's too; else a
  // page's worth. Field 0: no field, a page's worth.
  // Inline: a chain's read asks it for every value.
  std::int32_t FirstReadBlocks(std::int32_t field_number) const {
    const std::int32_t size = std::max(1, BlockSize);
    const std::int32_t known = reads_.BlocksWithFollower(field_number);
    if (known > 0) return std::clamp(known, 1, std::max(1, kMostFirstReadBytes / size));
    return std::max(1, kFirstReadBytes / size);
  }
  // The field's value just read starts at first_block and took the blocks.
  void NoteValueRead(std::int32_t field_number, std::int32_t first_block, std::int32_t blocks) {
    reads_.NoteRead(field_number, first_block, blocks);
  }

  // The code with the table's names, for the blocks' transfers.
  [[noreturn]] void RaiseError(TErrorCode code);

  const TBlobHeader& Header() const { return header_; }

  // Set by the table from its data header before Open or CreateFile.
  std::int32_t BlockSize = 512;
  bool Encrypted = false;
  // Set by the reader of a chain before each fetch: the blocks it still needs, so that a run of
  // consecutive blocks comes in one transfer.
  std::int32_t ReadAheadBlocks = 1;

 private:
  // A first read of a value takes a page when nothing better is known: the whole of most memos.
  static constexpr std::int32_t kFirstReadBytes = 4096;
  // A field's last value sets the first read only up to this: a larger value takes its rest in
  // one more read anyway, and a small one after it should not pay for the large one's read.
  static constexpr std::int32_t kMostFirstReadBytes = 64 * 1024;
  void CheckBlockSize();
  void CutSurplus(std::int64_t surplus_bytes);

  TBlobHeader header_;
  // Open found a signature or format it took for damage (AcceptDamagedHeader).
  bool header_damaged_ = false;
  TBlobReadPattern reads_;
};

}  // namespace dbe
