// A temporary file (a query's result table) that lives in process memory until it grows past the
// engine's TemporaryFileMemoryBytes, and from then on is a file of the operating system under its
// own name, made new for it and holding the same bytes. A small result so costs no system call;
// a large one costs the process no more memory than the threshold.
// Users see one file throughout: handle ids, positions and the size are this object's own, kept
// as a memory file keeps them; the bytes lie in the store (the memory file, then the disk file),
// which this object reaches through one handle of its own. Byte-range locks stay in the
// in-process list: the file is exclusive, and a lock taken before the move holds after it.
// The disk file goes with Delete or with this object.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/memory_file.h"

namespace dbe {

class TPhysicalFile;

class TSpillFile : public TBaseFile {
 public:
  explicit TSpillFile(TFileEngine& engine);
  ~TSpillFile() override;

  // Empties the file, back in memory.
  std::int32_t CreateFile() override;
  // A file still in memory takes the name unless a file of the system has it (access denied);
  // a file on disk is renamed there.
  std::int32_t Rename(const std::string& new_name) override;
  std::int32_t Delete() override;
  std::int32_t Read(std::int32_t handle_id, void* buffer, std::int32_t count) override;
  // A write that would end beyond the threshold moves the file to disk first; -1 when that
  // fails (the file stays in memory, as it was).
  std::int32_t Write(std::int32_t handle_id, const void* buffer, std::int32_t count) override;
  bool Flush(std::int32_t handle_id) override;
  bool ReadScattered(std::int32_t handle_id, std::span<TPositionedRead> reads) override;

  bool OnDisk() const { return disk_ != nullptr; }

 private:
  // Requires: the I/O lock is held.
  bool MoveToDisk();
  // Closes and deletes the disk file; 0 or a negated engine code. Requires: the I/O lock is held.
  std::int32_t DropDiskFile();
  // Ends the memory file at 0, freeing its blocks.
  void EmptyMemory();

  TMemoryFile memory_;
  std::int32_t memory_handle_;
  std::unique_ptr<TPhysicalFile> disk_;  // null while in memory
  std::int32_t disk_handle_ = 0;
};

}  // namespace dbe
