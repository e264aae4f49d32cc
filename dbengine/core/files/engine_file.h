// One user's view of an engine file: its name and open options, a handle id on the engine's
// shared file object, and checked transfers, seeks and region locks that raise engine errors
// where the file object only reports a result.
// Ownership: the file object belongs to the engine's registry; this view holds a handle id on
// it while open and closes it when destroyed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/file_io_guard.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/read_ring.h"

namespace dbe {

class TBaseFile;

class TEngineFile {
 public:
  explicit TEngineFile(TFileEngine& engine);
  virtual ~TEngineFile();
  TEngineFile(const TEngineFile&) = delete;
  TEngineFile& operator=(const TEngineFile&) = delete;

  // The name that errors about this file carry.
  virtual std::string GetFileName() const;
  // Raises 11010 when the file does not exist, else the registry's code on failure. ReadOnly is
  // the request going in and the file's actual state coming out.
  virtual void Open();
  virtual void Close();
  virtual void CreateFile();
  virtual void Delete();
  virtual void Rename(const std::string& new_name);

  // The engine's whole-file copies with this file as one side; level 0 copies plainly.
  virtual void CopyOut(const std::string& destination_name, bool destination_in_memory,
                       std::uint8_t level, std::int32_t step, TCopyProgressCallback progress,
                       void* user_data);
  virtual void CopyIn(const std::string& source_name, bool source_in_memory, std::int32_t step,
                      TCopyProgressCallback progress, void* user_data);
  virtual void CopyToFile(TEngineFile& destination, std::uint8_t level, std::int32_t step,
                          TCopyProgressCallback progress, void* user_data);
  virtual void CopyFromFile(TEngineFile& source, std::int64_t length, std::int32_t step,
                            TCopyProgressCallback progress, void* user_data);
  virtual void SkipCopy(TEngineFile& source, std::int64_t length);

  // Bytes read at the position. Fewer than asked raise 9217 unless no_raise; a closed file
  // always raises.
  virtual std::int32_t ReadBuffer(void* buffer, std::int32_t count, bool no_raise);
  // The base file's ReadScattered on this file's handle; false while closed.
  bool ReadScattered(std::span<os::PositionedRead> reads);
  // A length byte and that many characters.
  virtual std::string ReadString(bool no_raise);
  // Anything but the whole count written raises 9218; a count of 0 ends the file here.
  virtual void WriteBuffer(const void* buffer, std::int32_t count);
  // As WriteBuffer of the pieces' bytes joined (none empty), at the position; where the file
  // object writes them as they lie (WritesGathered), nothing is joined. Raises 9218 likewise.
  void WriteGathered(std::span<const os::WritePiece> pieces);
  bool WritesGathered() const;
  // Hands the file's written bytes to the disk; a failure raises 9218 like a failed write.
  virtual void FlushOS();
  // Ends the file at the offset; false when nothing was done because an exclusive file is
  // known to end there already (this view cut it there and nothing was written or copied in
  // since), which spares a temporary table emptied run after run its truncations.
  bool CutAt(std::int64_t offset);

  // A length byte of min(255, length) and that many characters.
  void WriteString(const std::string& text);
  // Origins as TBaseFile's; 0 while closed.
  std::int64_t Seek(std::uint16_t origin, std::int64_t offset);
  // The file's size; the position is put back. 0 while closed.
  std::int64_t GetSize();
  bool Exists();
  // The open file still has its name on disk (see TBaseFile::StillNamed); false when closed.
  bool StillNamed();
  // Locks or unlocks [offset, offset + length); false while closed.
  bool SetRegionLock(bool lock, std::int64_t offset, std::int64_t length);
  void LockIO();
  void UnlockIO();

  TFileEngine& Engine() const { return engine_; }

  // Options, set by the owner before Open or CreateFile.
  bool InMemory = false;
  TBaseFile* File = nullptr;  // the registry's object; nullptr while closed
  std::string FileName;
  std::int32_t Handle = 0;  // handle id on File; 0 while closed
  bool Exclusive = false;
  bool ReadOnly = false;
  bool ReadOnlyByAttribute = false;
  bool Opened = false;
  bool Temporary = false;
  bool Hidden = false;

 protected:
  // Raises the code about this file; descendants add the names of their table.
  [[noreturn]] virtual void RaiseFileError(TErrorCode code);
  // 9218 with the operating system's error number of the failed write as the error's OS code
  // (ENOSPC for a full disk).
  void RaiseWriteError();
  // Raises the absolute value of a registry or copy result when it is negative.
  void CheckResult(std::int32_t result);

 private:
  TFileEngine& engine_;
  // Where CutAt last ended the file while nothing changed it since; -1 when not known.
  std::int64_t known_end_ = -1;
};

}  // namespace dbe
