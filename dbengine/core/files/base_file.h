// The engine's file object: one per file name, shared by every user of that file, each of whom
// opens a handle id of their own on it. TPhysicalFile is a file of the operating system,
// TMemoryFile one that lives in process memory; this base keeps the handle ids with their
// positions, the size and position bookkeeping of memory files, and an in-process list of locked
// byte ranges.
//
// Results follow the file layer's convention: Open, CreateFile, Rename and Delete return a
// negated engine error code on failure, Read and Write -1, Flush and the lock calls false;
// nothing here throws engine errors.
// Thread safety: every handle, size and position operation runs under the re-entrant I/O lock,
// which callers may also hold across a seek and the read or write that follows (LockIO); the
// range list has a lock of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/critical_section.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/range_lock.h"
#include "platform/os/read_ring.h"

namespace dbe {

using TPositionedRead = os::PositionedRead;
using TWritePiece = os::WritePiece;

class TFileEngine;

class TBaseFile {
 public:
  // Seek origins.
  static constexpr std::uint16_t kFromBeginning = 0;
  static constexpr std::uint16_t kFromCurrent = 1;
  static constexpr std::uint16_t kFromEnd = 2;

  explicit TBaseFile(TFileEngine& engine);
  virtual ~TBaseFile();
  TBaseFile(const TBaseFile&) = delete;
  TBaseFile& operator=(const TBaseFile&) = delete;

  virtual std::int64_t GetSize();
  // A new handle id at position 0 on an empty file, or a negated engine code.
  virtual std::int32_t CreateFile();
  // A new handle id at position 0, or a negated engine code.
  virtual std::int32_t Open();
  virtual void Close(std::int32_t handle_id);
  // 0 or a negated engine code.
  virtual std::int32_t Rename(const std::string& new_name);
  virtual std::int32_t Delete();
  // Bytes read at the handle's position (fewer at the end of the file); 0 for a handle id that is
  // not open.
  virtual std::int32_t Read(std::int32_t handle_id, void* buffer, std::int32_t count);
  // Bytes written at the handle's position; a count of 0 ends the file at that position.
  virtual std::int32_t Write(std::int32_t handle_id, const void* buffer, std::int32_t count);
  // As one Write of the pieces' bytes joined (count > 0 each, INT32_MAX at most in all): the
  // bytes written, -1 on failure. This base joins them and calls Write.
  virtual std::int32_t WriteGathered(std::int32_t handle_id, std::span<const TWritePiece> pieces);
  // True when WriteGathered writes the pieces as they lie, joining nothing.
  virtual bool WritesGathered() const { return false; }
  virtual bool Flush(std::int32_t handle_id);
  // The new position; an unknown origin leaves the position where it was.
  virtual std::int64_t Seek(std::int32_t handle_id, std::uint16_t origin, std::int64_t offset);
  // Exclusive lock of [offset, offset + length), refused when it overlaps a locked range.
  virtual bool LockRegion(std::int64_t offset, std::int64_t length);
  // Releases the range that starts at offset (its length is not compared), or the adjacent
  // ranges from offset that together cover exactly [offset, offset + length).
  virtual bool UnlockRegion(std::int64_t offset, std::int64_t length);
  // Reads each at its offset, leaving the handle's position where it was, in one batch where
  // this file can read scattered parts at once; false, reading nothing, where it cannot (the
  // caller then reads the parts as it needs them).
  virtual bool ReadScattered(std::int32_t handle_id, std::span<TPositionedRead> reads);
  // The file's first four bytes, little-endian, as the latest write of any process left them,
  // looked at without a system call; false where this file cannot (the caller reads them).
  virtual bool LoadHeadWord(std::uint32_t& word);
  // False once the file behind the open handles has lost every name it had in its folder
  // (removed, or replaced by a new file of the name); a file kept in memory always has its own.
  virtual bool StillNamed() { return true; }
  // The operating-system file this one is while open (device and inode); nothing for a file
  // that is none, or closed.
  virtual std::optional<os::FileIdentity> OSFileIdentity() { return std::nullopt; }

  void LockIO() { io_lock_.lock(); }
  void UnlockIO() { io_lock_.unlock(); }

  // Number of open handle ids.
  std::int32_t OpenCount();
  TFileEngine& Engine() const { return engine_; }

  bool Exclusive = false;            // opened without sharing
  bool ReadOnly = false;             // set by the file itself when it had to fall back
  bool ReadOnlyByAttribute = false;  // the file carries the read-only attribute
  bool Temporary = false;
  bool Hidden = false;
  // Set on open: another host's writes may sit unseen in this host's page cache until a lock is
  // taken, so nothing may be read without one.
  bool OnNetworkFileSystem = false;
  std::string FileName;   // full path, or the memory file's name
  std::int64_t Size = 0;  // kept by this base for memory files

 protected:
  struct HandleRecord {
    std::int32_t id;
    std::int64_t position;
  };

  // The open handle's record, or nullptr. Requires: the I/O lock is held.
  HandleRecord* FindHandle(std::int32_t handle_id);

  TCriticalSection io_lock_;

 private:
  struct Region {
    std::int64_t start;
    std::int64_t end;  // start + length - 1
    std::int64_t length;
  };

  std::int32_t AddHandle();

  TFileEngine& engine_;
  TCriticalSection region_lock_;
  std::vector<Region> regions_;  // sorted by start, never overlapping
  std::vector<HandleRecord> handles_;
  std::int32_t last_handle_id_ = 0;  // ids are never reused within one file object
};

}  // namespace dbe
