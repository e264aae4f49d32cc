// A file that lives only in process memory: the tables of the in-memory database. Its bytes sit
// in 65536-byte blocks (byte p in block p / 65536 at p % 65536), which are only ever added, or
// all freed at once, so a file holds at most 2 GiB. Bytes at or past the size hold anything:
// a write or a truncation that moves the size up zeroes the bytes it passes over and does not
// write, so a gap reads as zeros. Its contents stay from CreateFile until it is created again
// or destroyed, whatever handles are opened and closed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dbengine/core/files/base_file.h"

namespace dbe {

class TMemoryFile : public TBaseFile {
 public:
  static constexpr std::int64_t kBlockSize = 65536;
  static constexpr std::int64_t kMaxSize = std::int64_t{1} << 31;

  explicit TMemoryFile(TFileEngine& engine);
  ~TMemoryFile() override;

  std::int32_t CreateFile() override;
  std::int32_t Read(std::int32_t handle_id, void* buffer, std::int32_t count) override;
  // -1 when the write would end beyond 2 GiB or starts before the file.
  std::int32_t Write(std::int32_t handle_id, const void* buffer, std::int32_t count) override;

  // Bytes held in blocks (a multiple of 65536).
  std::int64_t AllocatedSize();

 private:
  using Block = std::unique_ptr<unsigned char[]>;

  // Makes the blocks cover size bytes; a size of 0 or below frees them all.
  // Requires: the I/O lock is held.
  void GrowBlocks(std::int64_t size);
  // Zeroes the bytes from from to to, which the blocks cover. Requires: the I/O lock is held.
  void ZeroRange(std::int64_t from, std::int64_t to);

  std::vector<Block> blocks_;
  std::int64_t allocated_size_ = 0;
};

}  // namespace dbe
