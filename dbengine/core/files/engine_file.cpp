/*
 * Forwards one user's file operations to the engine's registry (open, create, delete, rename,
 * whole-file copies) or to the shared file object (transfers, seeks, locks), and raises an engine
 * error where a checked result is a failure. Transfers need Open or CreateFile first: these store
 * the file object and the handle id that later calls pass along, and Close clears both. Reads and
 * writes start at the handle's position, so callers seek beforehand. CutAt remembers in known_end_
 * where it ended the file, and this view's own writes and copies in forget it again.
 */
#include "dbengine/core/files/engine_file.h"

#include <algorithm>

#include "dbengine/core/files/base_file.h"
#include "platform/os/last_error.h"

namespace dbe {

TEngineFile::TEngineFile(TFileEngine& engine) : engine_(engine) {}

TEngineFile::~TEngineFile() {
  if (!Opened) return;
  try {
    // Descendants are already destroyed at this point, so an override of Close could not run; the
    // qualified name says so.
    TEngineFile::Close();
  } catch (...) {
    // A destructor never throws; closing a handle id reports nothing worth raising.
  }
}

std::string TEngineFile::GetFileName() const { return FileName; }

void TEngineFile::RaiseFileError(TErrorCode code) {
  engine_.RaiseError(code, {.TableName = GetFileName()});
}

void TEngineFile::CheckResult(std::int32_t result) {
  // A result of -11010 raises 11010. Zero and above pass, which lets Open and CreateFile receive
  // the handle id through the same number.
  if (result < 0) RaiseFileError(static_cast<TErrorCode>(-result));
}

void TEngineFile::Open() {
  if (!Exists()) RaiseFileError(LEDRA_OSENOENT);
  // Cleared so that the answer of an earlier open is not carried into this one.
  ReadOnlyByAttribute = false;
  TBaseFile* file = nullptr;
  const std::int32_t result = engine_.OpenFile(FileName, InMemory, Hidden, Temporary, Exclusive,
                                               ReadOnly, ReadOnlyByAttribute, file);
  // Raises before File, Handle and Opened are touched, so a failed open does not leave the view
  // looking open.
  CheckResult(result);
  File = file;
  Handle = result;
  Opened = true;
  known_end_ = -1;
}

void TEngineFile::Close() {
  known_end_ = -1;
  // A second Close finds File null and skips the registry, so the handle id is given back once.
  if (Handle > 0 && File != nullptr) {
    engine_.CloseFile(File, InMemory, Handle);
    File = nullptr;
    Handle = 0;
  }
  Opened = false;
}

void TEngineFile::CreateFile() {
  TBaseFile* file = nullptr;
  // Forgotten before the call, so that a create that fails partway leaves no stale end behind.
  known_end_ = -1;
  const std::int32_t result = engine_.CreateFile(FileName, InMemory, Hidden, Temporary, file);
  CheckResult(result);
  File = file;
  Handle = result;
  Opened = true;
}

void TEngineFile::Delete() { CheckResult(engine_.DeleteFile(FileName, InMemory)); }

void TEngineFile::Rename(const std::string& new_name) {
  // A failure raises here, so FileName keeps the old name unless the registry has renamed the
  // file.
  CheckResult(engine_.RenameFile(FileName, InMemory, new_name));
  FileName = new_name;
}

void TEngineFile::CopyOut(const std::string& destination_name, bool destination_in_memory,
                          std::uint8_t level, std::int32_t step, TCopyProgressCallback progress,
                          void* user_data) {
  if (File == nullptr) RaiseFileError(LEDRA_READERR);
  CheckResult(engine_.CopyOut(*File, Handle, step, progress, user_data, level, destination_name,
                              destination_in_memory));
}

void TEngineFile::CopyIn(const std::string& source_name, bool source_in_memory,
                         std::int32_t step, TCopyProgressCallback progress, void* user_data) {
  if (File == nullptr) RaiseFileError(LEDRA_WRITEERR);
  // Reset ahead of the copy, because one that fails midway may already have moved the end.
  known_end_ = -1;
  CheckResult(
      engine_.CopyIn(*File, Handle, step, progress, user_data, source_name, source_in_memory));
}

void TEngineFile::CopyToFile(TEngineFile& destination, std::uint8_t level, std::int32_t step,
                             TCopyProgressCallback progress, void* user_data) {
  if (File == nullptr) RaiseFileError(LEDRA_READERR);
  if (destination.File == nullptr) RaiseFileError(LEDRA_WRITEERR);
  CheckResult(engine_.CopyToFile(*File, Handle, step, progress, user_data, level,
                                 *destination.File, destination.Handle));
}

void TEngineFile::CopyFromFile(TEngineFile& source, std::int64_t length, std::int32_t step,
                               TCopyProgressCallback progress, void* user_data) {
  if (File == nullptr) RaiseFileError(LEDRA_WRITEERR);
  if (source.File == nullptr) RaiseFileError(LEDRA_READERR);
  known_end_ = -1;
  CheckResult(engine_.CopyFromFile(*File, Handle, step, progress, user_data, length,
                                   *source.File, source.Handle));
}

void TEngineFile::SkipCopy(TEngineFile& source, std::int64_t length) {
  // Works on the source's handle alone; this view may be closed and only lends its name to a
  // raised error.
  if (source.File == nullptr) RaiseFileError(LEDRA_READERR);
  CheckResult(engine_.SkipCopy(*source.File, source.Handle, length));
}

std::int32_t TEngineFile::ReadBuffer(void* buffer, std::int32_t count, bool no_raise) {
  if (File == nullptr) RaiseFileError(LEDRA_READERR);
  const std::int32_t got = File->Read(Handle, buffer, count);
  // With no_raise the short or negative count goes back to the caller, who must check it.
  if (got != count && !no_raise) RaiseFileError(LEDRA_READERR);
  return got;
}

bool TEngineFile::ReadScattered(std::span<os::PositionedRead> reads) {
  return File != nullptr && File->ReadScattered(Handle, reads);
}

std::string TEngineFile::ReadString(bool no_raise) {
  std::uint8_t length = 0;
  // The length byte must be there even with no_raise. If it says 5 and 3 characters follow,
  // no_raise returns those 3, otherwise the read raises; the clamp below turns a negative result
  // into an empty text.
  ReadBuffer(&length, 1, false);
  std::string text(length, '\0');
  const std::int32_t got = ReadBuffer(text.data(), length, no_raise);
  text.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(got, 0, length)));
  return text;
}

void TEngineFile::WriteBuffer(const void* buffer, std::int32_t count) {
  known_end_ = -1;  // a failed write may have written part of it
  if (File == nullptr || engine_.WriteFails(FileName)) RaiseFileError(LEDRA_WRITEERR);
  // Clears any older error number, so that the one RaiseWriteError picks up belongs to this write.
  os::SetLastErrorCode(0);
  if (File->Write(Handle, buffer, count) != count) RaiseWriteError();
}

void TEngineFile::RaiseWriteError() {
  // The operating system's reason tells a full disk from a failing one.
  engine_.LastOSError = static_cast<std::uint32_t>(os::LastErrorCode());
  RaiseFileError(LEDRA_WRITEERR);
}

void TEngineFile::WriteGathered(std::span<const os::WritePiece> pieces) {
  known_end_ = -1;  // a failed write may have written part of it
  // Summed in 64 bits because the pieces together may exceed a 32-bit count: two of 1,610,612,736
  // bytes give 3,221,225,472, over INT32_MAX, and raise before anything is written.
  std::int64_t total = 0;
  for (const TWritePiece& piece : pieces) total += piece.count;
  if (File == nullptr || total > INT32_MAX || engine_.WriteFails(FileName)) {
    RaiseFileError(LEDRA_WRITEERR);
  }
  os::SetLastErrorCode(0);
  if (File->WriteGathered(Handle, pieces) != total) RaiseWriteError();
}

bool TEngineFile::WritesGathered() const { return File != nullptr && File->WritesGathered(); }

void TEngineFile::FlushOS() {
  // Bytes that did not reach the disk are not written, whatever the earlier writes reported.
  if (File == nullptr) return;
  os::SetLastErrorCode(0);
  if (!File->Flush(Handle)) RaiseWriteError();
}

bool TEngineFile::CutAt(std::int64_t offset) {
  // Only an exclusive file may skip the cut, since another user could have lengthened a shared
  // one. CutAt(0) twice in a row cuts once and then returns false; a WriteBuffer in between makes
  // the second call cut again.
  if (Exclusive && File != nullptr && known_end_ == offset) return false;
  {
    // The cut falls wherever the handle stands, so the seek and the empty write stay under one
    // guard.
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, offset);
    WriteBuffer(nullptr, 0);
  }
  // Set after WriteBuffer, which resets it to -1; if the cut raises, the end stays unknown.
  known_end_ = offset;
  return true;
}

void TEngineFile::WriteString(const std::string& text) {
  // A text of 300 characters is stored as the length byte 255 and its first 255 characters.
  const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
  WriteBuffer(&length, 1);
  WriteBuffer(text.data(), length);
}

std::int64_t TEngineFile::Seek(std::uint16_t origin, std::int64_t offset) {
  return File == nullptr ? 0 : File->Seek(Handle, origin, offset);
}

std::int64_t TEngineFile::GetSize() {
  if (File == nullptr) return 0;
  // Held over all three seeks, as the position is moved to the end for a while. At position 100 of
  // a 4096-byte file they yield 100, then 4096, then go back to 100.
  TFileIOGuard io(*this);
  const std::int64_t position = File->Seek(Handle, TBaseFile::kFromCurrent, 0);
  const std::int64_t end = File->Seek(Handle, TBaseFile::kFromEnd, 0);
  File->Seek(Handle, TBaseFile::kFromBeginning, position);
  return end;
}

bool TEngineFile::Exists() { return engine_.FileExists(FileName, InMemory); }

bool TEngineFile::StillNamed() { return File != nullptr && File->StillNamed(); }

bool TEngineFile::SetRegionLock(bool lock, std::int64_t offset, std::int64_t length) {
  if (File == nullptr) return false;
  return lock ? File->LockRegion(offset, length) : File->UnlockRegion(offset, length);
}

void TEngineFile::LockIO() {
  if (File != nullptr) File->LockIO();
}

// Call it before Close, which clears File; afterwards this does nothing and the lock taken by
// LockIO is not released here.
void TEngineFile::UnlockIO() {
  if (File != nullptr) File->UnlockIO();
}

}  // namespace dbe
