// The table state's whole-file operations: create, delete, rename, empty and the index backup.
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

namespace {

bool AnyBlobField(const std::vector<TFieldDescriptor>& fields) {
  for (const TFieldDescriptor& field : fields) {
    if (field.DataType == kDataTypeBlob) return true;
  }
  return false;
}

}  // namespace

// The counterpart of AcquirePassword for a password given as text, with the same loop of search,
// callback and new search. A true from the callback only means to look again; a false ends in the
// rights error.
void TDataTable::AcquirePasswordByText(const std::string& text) {
  TDataSession& session = Session();
  for (;;) {
    if (const TDataPassword* found = session.FindPassword(text)) {
      Password.Assign(*found);
      return;
    }
    if (!session.CallPasswordCallback()) Raise(LEDRA_NOTSUFFTABLERIGHTS);
  }
}

// The digest is encrypted in place with the context of the password it was made from, so the
// password has to be acquired before Encrypt, which raises without a context. An unencrypted table
// gets the value-initialized digest and its password text is never looked up.
TMD5Digest TDataTable::MakePasswordCheck(bool encrypted, const std::string& password) {
  TMD5Digest check{};
  if (!encrypted) return check;
  AcquirePasswordByText(password);
  check = Password.Digest();
  Encrypt(check);
  return check;
}

void TDataTable::SetHeaderInfo(std::uint32_t locale_id, std::uint16_t user_major,
                               std::uint16_t user_minor, const std::string& description,
                               std::int32_t index_page_size, std::int32_t blob_block_size,
                               std::int32_t last_auto_inc, bool encrypted,
                               const std::string& password) {
  // Computed before the header state is changed: if no password can be acquired, the raise leaves
  // that state as it was.
  const TMD5Digest check = MakePasswordCheck(encrypted, password);
  // A last_auto_inc of -1 is stored as 0; any other value, say 500, goes in as given.
  data_file_->State().SetHeaderInfo(locale_id, user_major, user_minor, encrypted, check,
                                    description, blob_block_size, index_page_size,
                                    last_auto_inc == -1 ? 0 : last_auto_inc);
}

// The data header goes first because the index header is repaired against the field list in the
// data file's state. With verify_only, or on a ReadOnly table, nothing is written from here and
// the caller gets just the three check results.
TTableHeaderCheck TDataTable::RepairHeaders(bool verify_only, const THeaderLog& log) {
  TTableHeaderCheck check;
  check.Data = data_file_->RepairHeader(verify_only, log);
  if (index_file_->Opened) {
    check.Index = index_file_->RepairHeader(data_file_->State().Fields(), verify_only, log);
  }
  if (HasBlobFields() && blob_file_->Opened)
    check.Blob = blob_file_->RepairHeader(verify_only, log);
  if (!verify_only && !ReadOnly) {
    // A data header without a known record layout was left as it was found.
    if (HasKnownLayout(data_file_->State().Fields())) {
      data_file_->WriteHeader(true);
      data_file_->WriteFieldDescriptors();
    }
    if (index_file_->Opened) {
      index_file_->WriteHeader(true);
      index_file_->WriteIndexDescriptors(true);
    }
    if (HasBlobFields() && blob_file_->Opened) blob_file_->WriteHeader(true);
  }
  return check;
}

void TDataTable::CreateTable(const TTableDefinition& definition, bool temporary) {
  ++OpenCount;
  IsOpen = true;
  Temporary = temporary;
  NameFiles();
  try {
    data_file_->CreateFile();
    // Has to come before the first header write: it also acquires the password, without which
    // Encrypt raises for an encrypted table.
    SetHeaderInfo(definition.LocaleId, definition.UserMajorVersion, definition.UserMinorVersion,
                  definition.Description, definition.IndexPageSize, definition.BlobBlockSize,
                  definition.LastAutoInc, definition.Encrypted, definition.Password);
    TDataFileHeader& state = data_file_->State();
    data_file_->SetFieldDescriptors(definition.Fields);
    data_file_->WriteHeader(true);
    data_file_->WriteFieldDescriptors();
    data_file_->ResetBuffers();

    index_file_->PageSize = definition.IndexPageSize;
    index_file_->Encrypted = definition.Encrypted;
    // The index file gets a pointer to the field list inside the data file's state, not a copy.
    // The list was filled by SetFieldDescriptors above, and the state must stay alive as long as
    // the index file uses the pointer.
    index_file_->FieldDefinitions = &state.Fields();
    index_file_->CreateFile();
    index_file_->SetPrimaryIndex(definition.PrimaryIndex);
    for (const TIndexDescriptor& index : definition.SecondaryIndexes) {
      index_file_->AddSecondaryIndex(index);
    }
    // Works on a copy because the definition is const. Name, key size, compression and the
    // statistics flag are overwritten whatever the caller put there, and the entry is set for
    // every new table.
    TIndexDescriptor text_index = definition.TextIndex;
    text_index.Name = kTextIndexName;
    text_index.KeySize = kTextIndexKeySize;
    text_index.Compression = kFullCompression;
    text_index.NoKeyStatistics = true;
    index_file_->SetIndexDescriptor(kTextIndexEntry, text_index);
    index_file_->WriteHeader(true);
    index_file_->WriteIndexDescriptors(true);
    index_file_->ResetBuffers();

    // A table without a blob field gets no blob file, which is why delete and rename test for its
    // existence.
    if (AnyBlobField(definition.Fields)) {
      blob_file_->BlockSize = definition.BlobBlockSize;
      blob_file_->Encrypted = definition.Encrypted;
      blob_file_->CreateFile();
      blob_file_->WriteHeader(true);
      blob_file_->ResetBuffers();
    }
  } catch (...) {
    // CloseFiles runs with the count at 0, then the count goes back to what it was before this
    // call added one: 1 becomes 0, 3 becomes 2.
    const std::uint16_t count = OpenCount;
    OpenCount = 0;
    CloseFiles();
    OpenCount = count > 0 ? count - 1 : 0;
    for (TBufferedFile* file : {static_cast<TBufferedFile*>(data_file_.get()),
                                static_cast<TBufferedFile*>(index_file_.get()),
                                static_cast<TBufferedFile*>(blob_file_.get())}) {
      // The failure may have come before the index or blob file was made, hence the test. The
      // result of the deletion is not looked at, so the caller gets the exception that stopped the
      // creation.
      if (file->Exists()) Engine().DeleteFile(file->FileName, file->InMemory);
    }
    throw;
  }
}

void TDataTable::DeleteTable() {
  NameFiles();
  data_file_->Delete();
  index_file_->Delete();
  if (blob_file_->Exists()) blob_file_->Delete();
}

// Upgrade names take precedence over the temporary ones, which take precedence over the normal
// ones. The target directory may differ from the table's own, since the whole destination path is
// built from it.
void TDataTable::RenameTable(TDataDirectory& target, const std::string& new_name,
                             bool to_upgrade_names) {
  NameFiles();
  const TDataEngine& engine = Engine();
  const std::pair<TBufferedFile*, const std::string*> files[] = {
      {data_file_.get(), to_upgrade_names ? &engine.DataUpgradeExtension
                         : Temporary      ? &engine.DataTempExtension
                                          : &engine.DataExtension},
      {index_file_.get(), to_upgrade_names ? &engine.IndexUpgradeExtension
                          : Temporary      ? &engine.IndexTempExtension
                                           : &engine.IndexExtension},
      {blob_file_.get(), to_upgrade_names ? &engine.BlobUpgradeExtension
                         : Temporary      ? &engine.BlobTempExtension
                                          : &engine.BlobExtension}};
  for (const auto& [file, extension] : files) {
    if (!file->Exists()) continue;
    const std::string destination = FilePath(target, new_name, *extension);
    // Only a move to upgrade names clears away a file already at the destination; in the other
    // cases the destination goes to Rename unchecked.
    if (to_upgrade_names && Engine().FileExists(destination, file->InMemory)) {
      const std::int32_t result = Engine().DeleteFile(destination, file->InMemory);
      // A negative result is an error code with its sign turned: -32 raises 32.
      if (result < 0) Raise(static_cast<std::uint16_t>(-result));
    }
    file->Rename(destination);
  }
}

void TDataTable::EmptyTable() {
  for (TBufferedFile* file : {static_cast<TBufferedFile*>(data_file_.get()),
                              static_cast<TBufferedFile*>(index_file_.get()),
                              static_cast<TBufferedFile*>(blob_file_.get())}) {
    if (!file->Opened) continue;
    file->Empty();
    // The buffers stay as spares: a table emptied to be filled again, as a canned result is
    // on every run, makes its records and pages without allocating them.
    file->ClearBuffersForReuse();
    file->TrimBuffers();
  }
}

void TDataTable::EmptyIndexFile() {
  index_file_->Empty();
  // The cached pages still show the index as it was before the file was emptied, so they must not
  // outlive it.
  index_file_->ClearBuffers();
}

// The flush puts changed index pages into the file before it is copied. FlushBuffers writes
// nothing inside a transaction, so changes pending in one are not in the copy. The copy has the
// path that RenameTable gives an index under upgrade names for the same directory and table name,
// so the two must not overlap.
void TDataTable::BeginIndexBackup(TDataDirectory& target) {
  FlushBuffers(false, false, false, false, true);
  index_file_->CopyOut(FilePath(target, name_, Engine().IndexUpgradeExtension),
                       index_file_->InMemory, 0, 0, nullptr, nullptr);
}

// Must get the same target as BeginIndexBackup, as the path is built anew from it. The restore
// comes before the removal because it reads the saved copy. Remove alone discards the backup, and
// with neither flag it stays where it is.
void TDataTable::EndIndexBackup(TDataDirectory& target, bool restore, bool remove) {
  const std::string saved = FilePath(target, name_, Engine().IndexUpgradeExtension);
  const bool in_memory = index_file_->InMemory;
  if (restore) index_file_->CopyIn(saved, in_memory, 0, nullptr, nullptr);
  // A copy that is already gone is no error here.
  if (remove && Engine().FileExists(saved, in_memory)) {
    const std::int32_t result = Engine().DeleteFile(saved, in_memory);
    if (result < 0) Raise(static_cast<std::uint16_t>(-result));
  }
}

}  // namespace dbe
