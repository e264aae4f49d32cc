// An engine file that is a file of the operating system. All handle ids of one object share its
// one operating-system handle and so its one file position; the handle is opened by the first
// Open (with the access and sharing of that open) and closed by the last Close. Byte-range locks
// go straight to the operating system (see os_file_primitives.h), not to the base's list.
// The shared position is kept here where it is known, so that a seek costs no system call and
// the transfer after it is one positioned read or write.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dbengine/core/files/base_file.h"

namespace dbe {

class OSFileHandle;

}  // namespace dbe
namespace os {
class ScatteredReader;
class SharedFileHead;
}  // namespace os
namespace dbe {

class TPhysicalFile : public TBaseFile {
 public:
  explicit TPhysicalFile(TFileEngine& engine);
  ~TPhysicalFile() override;

  // The end position; leaves the shared position at the end.
  std::int64_t GetSize() override;
  // Creates or empties the file, always exclusively.
  std::int32_t CreateFile() override;
  // As CreateFile, but refused (EEXIST) when a file of the name exists.
  std::int32_t CreateNewFile();
  // The first open checks the read-only attribute (then opens read-only) and falls back to
  // read-only when write access is refused, setting ReadOnly.
  std::int32_t Open() override;
  void Close(std::int32_t handle_id) override;
  // Refused (access denied) when the new name exists.
  std::int32_t Rename(const std::string& new_name) override;
  std::int32_t Delete() override;
  // At the shared position; -1 on failure.
  std::int32_t Read(std::int32_t handle_id, void* buffer, std::int32_t count) override;
  // At the shared position; a count of 0 ends the file there. -1 on failure.
  std::int32_t Write(std::int32_t handle_id, const void* buffer, std::int32_t count) override;
  std::int32_t WriteGathered(std::int32_t handle_id, std::span<const TWritePiece> pieces) override;
  bool WritesGathered() const override { return true; }
  bool Flush(std::int32_t handle_id) override;
  // Moves the shared position; -1 on failure (e.g. before the start).
  std::int64_t Seek(std::int32_t handle_id, std::uint16_t origin, std::int64_t offset) override;
  bool LockRegion(std::int64_t offset, std::int64_t length) override;
  bool UnlockRegion(std::int64_t offset, std::int64_t length) override;
  // Through one ring submission where the system offers rings, except on a network file system
  // (whose client is trusted with no more than the plain reads it always had).
  bool ReadScattered(std::int32_t handle_id, std::span<TPositionedRead> reads) override;
  // Through a shared mapping of the first bytes, made at the first look and dropped with the
  // handle and before the file is cut (the mapping must never reach past the end).
  bool LoadHeadWord(std::uint32_t& word) override;
  // Asks the open handle; false while no handle is open.
  bool StillNamed() override;
  std::optional<os::FileIdentity> OSFileIdentity() override;

 private:
  // The handle of a file just made, or the failure to make it. Requires: the I/O lock is held.
  std::int32_t TakeCreated(OSFileHandle&& created);
  // The negated engine code of the operating-system failure just seen.
  std::int32_t OSFailure();

  // The operating system's position of the handle is made position_ again; position_ unknown.
  void ForgetPosition();

  std::unique_ptr<OSFileHandle> handle_;  // closed while no handle id is open
  std::unique_ptr<os::SharedFileHead> head_;  // null until looked at; none while closed
  std::int64_t position_ = -1;  // the shared position; -1: the handle's own
  // Made at the first scattered read; null again where the system offers no ring.
  std::unique_ptr<os::ScatteredReader> scattered_;
  bool scattered_refused_ = false;
};

}  // namespace dbe
