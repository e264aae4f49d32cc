#include "dbengine/core/engine/data_directory_locks.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/os_file_primitives.h"

namespace dbe {
namespace {

constexpr int kOpenAttempts = 11;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(100);

void Pause(std::uint16_t wait_ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
}

TDataEngine& EngineOf(const TDataDirectory& directory) {
  return directory.Session().DataEngine();
}

}  // namespace

TDataDirectoryLocks::TDataDirectoryLocks(TDataDirectory& directory)
    : LockFile(EngineOf(directory)), directory_(&directory) {}

TDataDirectoryLocks::~TDataDirectoryLocks() = default;

TLockLayout TDataDirectoryLocks::Layout() const {
  return TLockLayout(EngineOf(*directory_).LockFileLockTop);
}

std::string TDataDirectoryLocks::DatabaseName() const {
  return directory_->Name().empty() ? directory_->GetPath() : directory_->Name();
}

void TDataDirectoryLocks::Raise(std::uint16_t code) const {
  EngineOf(*directory_).RaiseError(code, {.DatabaseName = DatabaseName()});
}

// --- Opening ---------------------------------------------------------------------------------

void TDataDirectoryLocks::Open() {
  LockFile.FileName = directory_->Path() + EngineOf(*directory_).LockFileName;
  LockFile.InMemory = directory_->IsMemory();
  LockFile.Hidden = true;
  if (!LockFile.Exists()) CreateLockFile();
  LockFile.Exclusive = false;
  if (LockFile.Exists()) OpenExisting();
  if (!LockFile.Opened && LockFile.Exists()) RebuildLockFile();
  if (!LockFile.Opened) NoLocking = true;
}

void TDataDirectoryLocks::CreateLockFile() {
  std::vector<std::string> names;
  try {
    directory_->GetTableNames(names);
  } catch (...) {
    NoLocking = true;
    return;
  }
  const std::vector<std::uint8_t> bytes = EncodeLockFile(NextLockFileChangeCount(0), names);
  if (!LockFile.InMemory) {
    // Whole or not at all: an opener never meets a lock file without its list. When another
    // opener got there first, its file wins and is read below. Read-only media or a folder
    // that refuses the file leave none, and the directory goes without locking.
    if (!PublishNewFile(LockFile.FileName, bytes) && GetOSError() != EEXIST) NoLocking = true;
    return;
  }
  // An in-memory lock file is held exclusively until it is written and closed: another
  // session's open is refused meanwhile and tried again.
  try {
    LockFile.Exclusive = true;
    LockFile.CreateFile();
    LockFile.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    LockFile.Close();
  } catch (...) {
    LockFile.Close();
    NoLocking = true;
  }
}

void TDataDirectoryLocks::OpenExisting() {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    try {
      LockFile.Open();
      // A lock file this process may not write (read-only attribute, permissions, medium)
      // would only take shared ranges, which other such processes share: no locking at all,
      // and the directory is read-only.
      NoLocking = LockFile.ReadOnlyByAttribute || LockFile.ReadOnly;
      if (tables_.empty()) {
        // An empty or short file (a creator's write that failed) raises 9217 here and is
        // waited for like a busy one.
        ReadLockLockFile();
        try {
          ReadLockFile();
        } catch (...) {
          ReadUnlockLockFile();
          throw;
        }
        ReadUnlockLockFile();
      }
      return;
    } catch (...) {
      LockFile.Close();
      std::this_thread::sleep_for(kOpenRetryPause);
    }
  }
}

bool TDataDirectoryLocks::RebuildLockFile() {
  // Every lock of the lock file lies below the top: holding all of [0, top) means no session of
  // any process is reading, writing or locking under the damaged list.
  const std::int64_t top = Layout().Top();
  bool locked = false;
  try {
    LockFile.Open();
    if (LockFile.ReadOnlyByAttribute || LockFile.ReadOnly) {
      LockFile.Close();
      return false;
    }
    locked = LockFile.SetRegionLock(true, 0, top);
    if (!locked) {
      LockFile.Close();
      return false;
    }
    std::vector<std::string> names;
    directory_->GetTableNames(names);
    const std::vector<std::uint8_t> bytes = EncodeLockFile(NextLockFileChangeCount(0), names);
    {
      TFileIOGuard io(LockFile);
      LockFile.Seek(TBaseFile::kFromBeginning, 0);
      LockFile.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      LockFile.FlushOS();
    }
    NoLocking = false;
    tables_.clear();
    ChangeCount = 0;
    ReadLockFile();
    LockFile.SetRegionLock(false, 0, top);
    return true;
  } catch (...) {
    if (locked) LockFile.SetRegionLock(false, 0, top);
    LockFile.Close();
    tables_.clear();
    return false;
  }
}

bool TDataDirectoryLocks::InUseOnDisk() {
  return LockFile.Opened && !NoLocking && !LockFile.InMemory && LockFile.StillNamed();
}

// --- The name list ---------------------------------------------------------------------------

void TDataDirectoryLocks::AppendEntry(const std::string& name) {
  const auto id = static_cast<std::int32_t>(tables_.size()) + 1;
  tables_.push_back(std::make_unique<TDataTableLocks>(*this, id, name));
}

void TDataDirectoryLocks::ReadLockFile() {
  if (NoLocking) return;
  TFileIOGuard io(LockFile);
  std::uint8_t head[kLockFileHeaderBytes];
  LockFile.Seek(TBaseFile::kFromBeginning, 0);
  LockFile.ReadBuffer(head, 4, false);
  const std::int32_t count = DecodeLockFileInt(std::span(head).first<4>());
  if (count == ChangeCount) return;
  LockFile.ReadBuffer(head + 4, 4, false);
  const std::int64_t list_bytes =
      std::int64_t{DecodeLockFileInt(std::span(head).subspan<4, 4>())} - 4;
  // A damaged length is a read of bytes the file does not have.
  if (list_bytes < 0 || list_bytes > kMaxLockFileListBytes) {
    EngineOf(*directory_).RaiseError(LEDRA_READERR, {.TableName = LockFile.GetFileName()});
  }
  std::vector<std::uint8_t> list(static_cast<std::size_t>(list_bytes));
  LockFile.ReadBuffer(list.data(), static_cast<std::int32_t>(list_bytes), false);
  std::vector<std::string> names;
  if (!DecodeLockFileNames(list, names)) {
    EngineOf(*directory_).RaiseError(LEDRA_READERR, {.TableName = LockFile.GetFileName()});
  }
  for (std::size_t k = tables_.size(); k < names.size(); ++k) AppendEntry(names[k]);
  ChangeCount = count;
}

void TDataDirectoryLocks::WriteLockFile() {
  if (NoLocking) return;
  std::vector<std::string> names;
  names.reserve(tables_.size());
  for (const auto& entry : tables_) names.push_back(entry->TableName());
  const std::int32_t next = NextLockFileChangeCount(ChangeCount);
  const std::vector<std::uint8_t> bytes = EncodeLockFile(next, names);
  // The list first, the header that vouches for it last: a write that fails part-way (a full
  // disk) leaves the header of the previous list, whose bytes the new list starts with.
  TFileIOGuard io(LockFile);
  const auto list_bytes = static_cast<std::int32_t>(bytes.size()) - kLockFileHeaderBytes;
  if (list_bytes > 0) {  // writing nothing would cut the file
    LockFile.Seek(TBaseFile::kFromBeginning, kLockFileHeaderBytes);
    LockFile.WriteBuffer(bytes.data() + kLockFileHeaderBytes, list_bytes);
    LockFile.FlushOS();
  }
  LockFile.Seek(TBaseFile::kFromBeginning, 0);
  LockFile.WriteBuffer(bytes.data(), kLockFileHeaderBytes);
  LockFile.FlushOS();
  ChangeCount = next;
}

TDataTableLocks& TDataDirectoryLocks::GetTableLocks(const std::string& table_name) {
  WriteLockLockFile();
  TDataTableLocks* found = nullptr;
  try {
    ReadLockFile();
    for (const auto& entry : tables_) {
      if (CompareIgnoreCase(entry->TableName(), table_name) == 0) {
        found = entry.get();
        break;
      }
    }
    if (found == nullptr) {
      if (tables_.size() >= static_cast<std::size_t>(kMaxLockFileTables)) {
        Raise(LEDRA_DATABASEFULL);
      }
      AppendEntry(table_name);
      try {
        WriteLockFile();
      } catch (...) {
        tables_.pop_back();  // not in the file, so not an entry either
        throw;
      }
      found = tables_.back().get();
    }
  } catch (...) {
    try {
      WriteUnlockLockFile();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  WriteUnlockLockFile();
  return *found;
}

// --- Contents locks --------------------------------------------------------------------------

void TDataDirectoryLocks::ReadLockLockFile() {
  if (!LockSlot(ReadSlot, kContentsRetryCount, kContentsWaitMs, Layout().ContentsReadSlotBase())) {
    Raise(LEDRA_LOCKREADLOCK);
  }
}

void TDataDirectoryLocks::ReadUnlockLockFile() {
  if (!UnlockSlot(ReadSlot, Layout().ContentsReadSlotBase())) Raise(LEDRA_LOCKREADUNLOCK);
}

void TDataDirectoryLocks::WriteLockLockFile() {
  const TLockRange range = Layout().ContentsWriteRange();
  if (!LockRange(kContentsRetryCount, kContentsWaitMs, range.Length, range.Offset)) {
    Raise(LEDRA_LOCKWRITELOCK);
  }
}

void TDataDirectoryLocks::WriteUnlockLockFile() {
  const TLockRange range = Layout().ContentsWriteRange();
  if (!UnlockRange(range.Length, range.Offset)) Raise(LEDRA_LOCKWRITEUNLOCK);
}

// --- All tables ------------------------------------------------------------------------------

void TDataDirectoryLocks::TransLockAll() {
  const TDataEngine& engine = EngineOf(*directory_);
  const TLockRange range = Layout().TransAll();
  if (!LockRange(engine.TransLockRetryCount, engine.TransLockWaitTime, range.Length,
                 range.Offset)) {
    Raise(LEDRA_TRANSLOCK);
  }
  for (const auto& entry : tables_) entry->Flags |= TDataTableLocks::kTransLocked;
}

void TDataDirectoryLocks::TransUnlockAll() {
  const TLockRange range = Layout().TransAll();
  if (!UnlockRange(range.Length, range.Offset)) Raise(LEDRA_TRANSUNLOCK);
  for (const auto& entry : tables_) entry->Flags &= ~TDataTableLocks::kTransLocked;
}

void TDataDirectoryLocks::WriteLockAll() {
  const TDataEngine& engine = EngineOf(*directory_);
  const TLockRange range = Layout().WriteAll();
  // The range covers every read slot, those batches of reads keep included.
  for (const auto& entry : tables_) entry->ReadUnlock();
  if (!LockRange(engine.WriteLockRetryCount, engine.WriteLockWaitTime, range.Length,
                 range.Offset)) {
    Raise(LEDRA_TRANSLOCK);
  }
  for (const auto& entry : tables_) entry->Flags |= TDataTableLocks::kWriteLocked;
}

void TDataDirectoryLocks::WriteUnlockAll() {
  const TLockRange range = Layout().WriteAll();
  if (!UnlockRange(range.Length, range.Offset)) Raise(LEDRA_TRANSUNLOCK);
  for (const auto& entry : tables_) entry->Flags &= ~TDataTableLocks::kWriteLocked;
}

// --- Ranges and slots ------------------------------------------------------------------------

std::uint16_t TDataDirectoryLocks::DrawSlot() const {
  const auto slot = static_cast<std::uint16_t>(EngineOf(*directory_).Random(kMaxLockSlot + 1));
  return slot == 0 ? 1 : slot;
}

bool TDataDirectoryLocks::LockSlot(std::uint16_t& slot, std::uint32_t retry_count,
                                   std::uint16_t wait_ms, std::int64_t base) {
  if (NoLocking) return true;
  slot = DrawSlot();
  for (std::uint32_t failures = 0;;) {
    if (LockFile.SetRegionLock(true, base + slot - 1, 1)) return true;
    if (++failures > retry_count) return false;
    slot = DrawSlot();
    Pause(wait_ms);
  }
}

bool TDataDirectoryLocks::UnlockSlot(std::uint16_t slot, std::int64_t base) {
  if (NoLocking) return true;
  return LockFile.SetRegionLock(false, base + slot - 1, 1);
}

bool TDataDirectoryLocks::LockRange(std::uint32_t retry_count, std::uint16_t wait_ms,
                                    std::int64_t length, std::int64_t first) {
  if (NoLocking) return true;
  for (std::uint32_t failures = 0;;) {
    if (LockFile.SetRegionLock(true, first, length)) return true;
    if (++failures > retry_count) return false;
    Pause(wait_ms);
  }
}

bool TDataDirectoryLocks::UnlockRange(std::int64_t length, std::int64_t first) {
  if (NoLocking) return true;
  return LockFile.SetRegionLock(false, first, length);
}

}  // namespace dbe
