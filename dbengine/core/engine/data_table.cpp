// The table state's names, opening and closing.
#include "dbengine/core/engine/data_table.h"

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

// Engine() can be called while the files are being made because directory_ is declared first in
// the class and is therefore already set.
TDataTable::TDataTable(TDataDirectory& directory, const std::string& name)
    : directory_(&directory),
      name_(name.substr(0, kMaxNameLength)),
      data_file_(std::make_unique<TDataFile>(Engine(), *this)),
      index_file_(std::make_unique<TIndexFile>(Engine(), *this)),
      blob_file_(std::make_unique<TBlobFile>(Engine(), *this)) {
  RecordLocks.SetBitCount(kInitialLockBits);
  KeptRecordLocks.SetBitCount(kInitialLockBits);
  Semaphores.SetBitCount(Engine().MaxSemaphores);
}

// The transaction flag and the count are cleared first, as Close would otherwise return early.
// Passing not_counted also gets it past the directory's wish to keep tables open.
TDataTable::~TDataTable() {
  try {
    InTransaction = false;
    OpenCount = 0;
    Close(true, true);
  } catch (const std::exception&) {
    // A destructor cannot report; the file objects close themselves as they go.
  }
}

TDataSession& TDataTable::Session() const { return directory_->Session(); }

TDataEngine& TDataTable::Engine() const { return directory_->Session().DataEngine(); }

void TDataTable::SetName(const std::string& name) { name_ = name.substr(0, kMaxNameLength); }

std::string TDataTable::GetTableName() const { return DisplayName.empty() ? name_ : DisplayName; }

// A directory opened without a name is reported by its path.
std::string TDataTable::GetDatabaseName() const {
  return directory_->Name().empty() ? directory_->GetPath() : directory_->Name();
}

bool TDataTable::ForceBufferFlush() const { return directory_->Session().ForceBufferFlush(); }

bool TDataTable::StrictChangeDetection() const {
  return directory_->Session().StrictChangeDetection();
}

bool TDataTable::IsRemote() const { return directory_->Session().IsRemote(); }

bool TDataTable::OpenedAlone() const {
  return data_file_->Opened && data_file_->Exclusive && !data_file_->InMemory;
}

bool TDataTable::LimitedTransaction() const { return directory_->LimitedTransaction; }

// Reads the data file's header state, so the answer is only meaningful once that header has been
// read.
bool TDataTable::HasBlobFields() const { return data_file_->State().Header().BlobFieldCount > 0; }

// Both parts only ever grow, so their sum moves whenever either does.
std::uint64_t TDataTable::DefinitionsVersion() const {
  return data_file_->State().DefinitionsVersion() + index_file_->DefinitionsVersion();
}

bool TDataTable::IsEncrypted() const { return data_file_->IsEncrypted(); }

void TDataTable::Raise(std::uint16_t code) const {
  Engine().RaiseError(code, {.DatabaseName = GetDatabaseName(), .TableName = GetTableName()});
}

// Nothing is put between the parts, so the directory's path must end in its separator and the
// extension must bring its own dot.
std::string TDataTable::FilePath(const TDataDirectory& directory, const std::string& name,
                                 const std::string& extension) const {
  return directory.Path() + name + extension;
}

// Copies the table's options into the file objects, so it must run before they open. A later
// change to Exclusive or ReadOnly does not reach them until the next open.
void TDataTable::NameFiles() {
  const TDataEngine& engine = Engine();
  const bool in_memory = directory_->IsMemory();
  const std::pair<TBufferedFile*, const std::string*> files[] = {
      {data_file_.get(), Temporary ? &engine.DataTempExtension : &engine.DataExtension},
      {index_file_.get(), Temporary ? &engine.IndexTempExtension : &engine.IndexExtension},
      {blob_file_.get(), Temporary ? &engine.BlobTempExtension : &engine.BlobExtension}};
  for (const auto& [file, extension] : files) {
    file->FileName = FilePath(*directory_, name_, *extension);
    file->Exclusive = Exclusive;
    file->ReadOnly = ReadOnly;
    file->InMemory = in_memory;
    file->Temporary = Temporary;
  }
}

// A counted open of a table that is already open only raises the count. The first one opens the
// data file, then the index and BLOB files with settings from its header, and checks the headers
// under a read lock.
void TDataTable::Open(bool not_counted, bool check_headers) {
  if (!not_counted) {
    CompleteDeferredRecordLoad();
    ++OpenCount;
  }
  if (IsOpen) return;
  // A remote table has no files here, so being open is only a flag.
  if (IsRemote()) {
    IsOpen = true;
    return;
  }
  IndexRebuilt = false;
  IsOpen = true;
  // ReadOnly is overwritten below with what the files allowed, so the caller's wish is kept to be
  // put back if the open fails.
  const bool asked_read_only = ReadOnly;
  try {
    NameFiles();
    data_file_->Open();
    // The data header holds the page size, block size and encryption flag of the other two files,
    // which is why the data file has to be open before them.
    const TDataHeader& header = data_file_->State().Header();
    index_file_->PageSize = header.IndexPageSize;
    index_file_->Encrypted = header.Encrypted;
    index_file_->FieldDefinitions = &data_file_->State().Fields();
    blob_file_->BlockSize = header.BlobBlockSize;
    blob_file_->Encrypted = header.Encrypted;
    OpenIndexFile();
    blob_file_->AcceptDamagedHeader = !check_headers;
    if (HasBlobFields()) blob_file_->Open();
    // One read-only file makes the whole table read-only, since a change may touch all of them.
    // The BLOB file has a say only when there are BLOB fields.
    ReadOnlyByAttribute = data_file_->ReadOnlyByAttribute || index_file_->ReadOnlyByAttribute ||
                          (HasBlobFields() && blob_file_->ReadOnlyByAttribute);
    ReadOnly = asked_read_only || data_file_->ReadOnly || index_file_->ReadOnly ||
               (HasBlobFields() && blob_file_->ReadOnly) || ReadOnlyByAttribute;
    TDataDirectoryLocks* locks = directory_->Locks();
    TableLocks = (Exclusive || ReadOnlyByAttribute || locks == nullptr)
                     ? nullptr
                     : &locks->GetTableLocks(name_);
    // Only a lock that this call took is given back, on success and on failure alike.
    const bool took = TableLocks != nullptr && TableLocks->ReadLock();
    try {
      ReadHeaders();
      if (check_headers) VerifyHeaders();
    } catch (...) {
      if (took) TableLocks->ReadUnlock();
      throw;
    }
    if (took) TableLocks->ReadUnlock();
  } catch (...) {
    // These are copied first because CloseFiles resets IndexRebuilt, and the index file can be
    // deleted only after it is closed.
    const bool rebuilt = IndexRebuilt;
    const std::string index_name = index_file_->FileName;
    const bool in_memory = index_file_->InMemory;
    const std::uint16_t count = OpenCount;
    const bool in_transaction = InTransaction;
    InTransaction = false;
    OpenCount = 0;
    CloseFiles();
    // The count and the transaction flag come back as they were, less the one open this call
    // added: a failed first open goes from 1 to 0.
    OpenCount = count;
    InTransaction = in_transaction;
    if (!not_counted && OpenCount > 0) --OpenCount;
    ReadOnly = asked_read_only;
    // An index file made by this open is not left behind by a failed one.
    if (rebuilt) Engine().DeleteFile(index_name, in_memory);
    throw;
  }
}

void TDataTable::OpenIndexFile() {
  try {
    index_file_->Open();
  } catch (const ELEDRAEngineError& error) {
    // The index holds nothing the records do not: a file that is gone, cut or whose header is
    // unreadable is made anew and rebuilt from them. An older format is the upgrade's.
    const TErrorCode code = error.ErrorCode();
    if (code != LEDRA_OSENOENT && code != LEDRA_READERR && code != LEDRA_BADSIGNATURE &&
        code != LEDRA_HEADERCORRUPT) {
      throw;
    }
    MakeIndexFileAnew();
  }
}

// The flag is set before the first step, so that if a later one fails, Open still deletes the
// partly made file. The file is then closed and reopened to go through the ordinary opening.
void TDataTable::MakeIndexFileAnew() {
  IndexRebuilt = true;
  index_file_->Close();
  index_file_->CreateFile();
  index_file_->WriteHeader(true);
  index_file_->WriteIndexDescriptors(true);
  index_file_->Close();
  index_file_->Open();
}

// Counts down and stops while other opens or a transaction remain: with a count of 2, a counted
// close leaves 1 and touches no file. An uncounted close leaves the count alone but is still held
// back by it.
void TDataTable::Close(bool discard, bool not_counted) {
  if (!IsOpen) return;
  if (!not_counted && OpenCount > 0) --OpenCount;
  if (InTransaction || OpenCount > 0) return;
  if (IsRemote()) {
    RecordLocks.ClearAll();
    KeptRecordLocks.ClearAll();
    TableLocked = TableLockKept = false;
    IsOpen = false;
    return;
  }
  // Only a temporary table's buffers may be dropped, and those always are: its files go with
  // their last handle, which CloseFiles below closes, so what they hold would be written only to
  // be deleted.
  static_cast<void>(discard);
  if (Exclusive && !ReadOnly) {
    if (Temporary) {
      DiscardBuffers(true, false, false);
    } else {
      FlushBuffers(true, false, false, false, false);
    }
  }
  // Locks are given back before the keep-open test, so a table left open for reuse holds none.
  // IsOpen stays true then, and the next Open only counts.
  UnlockAllRecords(false);
  UnlockAllSemaphores();
  EndRead();
  EndWrite();
  if (directory_->KeepTablesOpen && !Exclusive && !not_counted) return;
  CloseFiles();
}

// The count and transaction flag are cleared even when the table is already closed. Buffers are
// discarded before the files close, so that closing has nothing left to write.
void TDataTable::Abandon() {
  OpenCount = 0;
  InTransaction = false;
  if (!IsOpen) return;
  DiscardBuffers(false, false, false);
  if (!IsRemote()) {
    UnlockAllRecords(false);
    UnlockAllSemaphores();
    EndRead();
    EndWrite();
  }
  CloseFiles();
}

// The flags are reset only after all three files have closed; if one of them throws, the table
// still counts as open. TableLocks is merely forgotten, as the entry belongs to the directory's
// lock file.
void TDataTable::CloseFiles() {
  index_file_->Close();
  blob_file_->Close();
  data_file_->Close();
  TableLocks = nullptr;
  IndexRebuilt = false;
  Written = false;
  IsOpen = false;
}

// The data header must be read first, since HasBlobFields looks at it to decide whether the BLOB
// header is wanted.
void TDataTable::ReadHeaders() {
  data_file_->ReadHeader();
  if (index_file_->Opened) index_file_->ReadHeader();
  if (HasBlobFields() && blob_file_->Opened) blob_file_->ReadHeader();
}

void TDataTable::VerifyHeaders() {
  data_file_->VerifyHeader(nullptr);
  if (!IndexRebuilt && index_file_->Opened) index_file_->VerifyHeader(nullptr);
  if (HasBlobFields() && blob_file_->Opened) blob_file_->VerifyHeader(nullptr);
}

}  // namespace dbe
