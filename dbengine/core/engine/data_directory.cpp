// The directory's life cycle, names, registrations and table lookups.
#include "dbengine/core/engine/data_directory.h"

#include <algorithm>

#include "dbengine/core/base/list_comparisons.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/directory_client.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/files/os_queries.h"

namespace dbe {

namespace {

// The cut counts bytes of the string, and a shorter name comes back whole. Two table names that
// differ only after the 60th byte therefore lead a lookup to the same state.
std::string CutName(const std::string& name) {
  return name.substr(0, TDataDirectory::kMaxNameLength);
}

void Unregister(std::vector<TDirectoryClient*>& list, TDirectoryClient* client) {
  const auto found = std::find(list.begin(), list.end(), client);
  if (found != list.end()) list.erase(found);
}

}  // namespace

// The session, name and path must be set before the body runs, because locks_->Open() calls back
// into this half-built object for Path, IsMemory and GetTableNames.
TDataDirectory::TDataDirectory(TDataSession& session, std::string path, const std::string& name)
    : session_(&session), name_(CutName(name)), path_(std::move(path)) {
  // For a remote session locks_ stays null and ReadOnly stays false, so Locks() has to be tested
  // before use.
  if (session_->IsRemote()) return;
  locks_ = std::make_unique<TDataDirectoryLocks>(*this);
  locks_->Open();
  ReadOnly = locks_->NoLocking;
}

TDataDirectory::~TDataDirectory() {
  ComponentAttachment.reset();
  if (!IsRemote()) {
    // An exception that left a destructor would end the program, so a failed rollback is swallowed
    // and the freeing goes on.
    try {
      RollbackTransaction(true);
    } catch (const std::exception&) {
      // The table states drop their caches as they go; the lock file's ranges go with it.
    }
  }
  // This runs while freeing_ is still false, so a client that unregisters as it closes really
  // leaves the lists, and the loops below meet only those still registered.
  CloseClients();
  // From here RemoveCursor and RemoveStatement do nothing. A client that unregisters while being
  // detached would otherwise erase from the vector being walked.
  freeing_ = true;
  for (TDirectoryClient* client : statements_) client->DetachDirectory();
  for (TDirectoryClient* client : cursors_) client->DetachDirectory();
  statements_.clear();
  cursors_.clear();
  // These are plain pointers into the states that tables_ owns, so they go before the states are
  // freed.
  TransactionTables.clear();
  while (!tables_.empty()) tables_.pop_back();
}

void TDataDirectory::CloseClients() {
  // A client that closes may unregister itself: work on copies.
  const std::vector<TDirectoryClient*> statements = statements_;
  for (TDirectoryClient* statement : statements) {
    try {
      statement->CloseForDirectory();
    } catch (const std::exception&) {
      // Closing goes on for the others.
    }
  }
  // This copy is taken only after the statements have closed, so a cursor that was unregistered
  // along the way is not visited.
  const std::vector<TDirectoryClient*> cursors = cursors_;
  for (TDirectoryClient* cursor : cursors) {
    try {
      cursor->CloseForDirectory();
    } catch (const std::exception&) {
      // Closing goes on for the others.
    }
  }
}

bool TDataDirectory::IsRemote() const { return session_->IsRemote(); }

bool TDataDirectory::Unused() const {
  return tables_.empty() && cursors_.empty() && statements_.empty() && !InTransaction &&
         !progress_callback_.Installed() && !log_callback_.Installed();
}

void TDataDirectory::Raise(std::uint16_t code, const std::string& table_name) const {
  session_->DataEngine().RaiseError(
      code, {.DatabaseName = name_.empty() ? GetPath() : name_, .TableName = table_name});
}

std::string TDataDirectory::GetPath() const {
  if (session_->IsRemote() || session_->IsServerSession()) return name_;
  return RemoveTrailingBackslash(path_);
}

// This also runs inside the constructor, when the lock file is created or rebuilt, so the local
// branch may rely on the session, name and path but not on ReadOnly.
void TDataDirectory::GetTableNames(std::vector<std::string>& list) const {
  list.clear();
  if (IsRemote()) {
    TRemoteCall call(*session_, REQUEST_GETTABLENAMES);
    call.Write(RemoteHandle);
    TReplyReader& reply = call.Execute();
    // With 12 bytes left after the count, 3 names can pass (all empty), while a count of 4 raises
    // before anything is added to the list.
    const auto count = reply.ReadValue<std::int32_t>();
    // Each name takes at least its 4-byte length: a count the reply cannot hold is damage.
    if (count < 0 || count > reply.BytesLeft() / 4) session_->DataEngine().RaiseError(LEDRA_UNCOMPRESS);
    for (std::int32_t i = 0; i < count; ++i) list.push_back(reply.ReadString());
    return;
  }
  TDataEngine& engine = session_->DataEngine();
  // The mask is joined without separators, so path_ must still have its trailing delimiter here.
  engine.ListFiles(IsMemory(), path_ + "*" + engine.DataExtension, list, false, false);
}

void TDataDirectory::RefuseTableFiles() const {
  session_->DataEngine().RaiseError(LEDRA_REMOTECONNECT,
                                    {.RemoteHost = session_->GetRemoteHostName()});
}

bool TDataDirectory::IsMemory() const { return CompareIgnoreCase(name_, "Memory") == 0; }

void TDataDirectory::AddCursor(TDirectoryClient* cursor) { cursors_.push_back(cursor); }

void TDataDirectory::RemoveCursor(TDirectoryClient* cursor) {
  if (!freeing_) Unregister(cursors_, cursor);
}

void TDataDirectory::AddStatement(TDirectoryClient* statement) { statements_.push_back(statement); }

void TDataDirectory::RemoveStatement(TDirectoryClient* statement) {
  if (!freeing_) Unregister(statements_, statement);
}

int TDataDirectory::CompareTableNames(std::string_view a, std::string_view b) const {
  // A folder's table is a file of that name: the file system tells the names apart.
  return IsMemory() ? CompareTableEntryName(a, b) : CompareDiskEntryName(a, b);
}

// Binary search for the first state whose name is not below the key. With A, C and E open, C gives
// 1, D gives 2 and F gives 3, the size. It holds only while tables_ is sorted by
// CompareTableNames.
std::size_t TDataDirectory::LowerBound(const std::string& name) const {
  const std::string key = CutName(name);
  const auto found =
      std::lower_bound(tables_.begin(), tables_.end(), key,
                       [this](const std::unique_ptr<TDataTable>& table, const std::string& wanted) {
                         return CompareTableNames(table->Name(), wanted) < 0;
                       });
  return static_cast<std::size_t>(found - tables_.begin());
}

TDataTable* TDataDirectory::FindTable(const std::string& name) const {
  const std::size_t at = LowerBound(name);
  // LowerBound also answers for absent names: D gives the place of E, so only this equality test
  // tells a hit from an insertion point.
  if (at < tables_.size() && CompareTableNames(tables_[at]->Name(), CutName(name)) == 0) {
    return tables_[at].get();
  }
  return nullptr;
}

// Searches by address, not by name, so it doesn't depend on the sort order. The size of the list
// means not held.
std::size_t TDataDirectory::PositionOf(const TDataTable& table) const {
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    if (tables_[i].get() == &table) return i;
  }
  return tables_.size();
}

void TDataDirectory::Insert(std::unique_ptr<TDataTable> table) {
  // The place is found before the move, which leaves the pointer null. Duplicates are not refused:
  // a second state of the same name would land in front of the first and hide it from FindTable.
  const std::size_t at = LowerBound(table->Name());
  tables_.insert(tables_.begin() + static_cast<std::ptrdiff_t>(at), std::move(table));
}

void TDataDirectory::Remove(const TDataTable& table) {
  const std::size_t at = PositionOf(table);
  if (at == tables_.size()) return;
  // The pointer leaves the transaction's list before the erase below frees the state. After that
  // the caller's reference is dead too.
  std::erase(TransactionTables, tables_[at].get());
  tables_.erase(tables_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool TDataDirectory::TableExists(const std::string& name, bool open_only, bool temporary) const {
  const TDataEngine& engine = session_->DataEngine();
  const std::string& extension = temporary ? engine.DataTempExtension : engine.DataExtension;
  // The extension comes off before the cut. A 58-character name with a 4-character extension, cut
  // first, would keep two characters of the extension and match nothing.
  const std::string base = CutName(RemoveFileExt(name, extension));
  if (FindTable(base) != nullptr) return true;
  if (open_only) return false;
  if (IsRemote()) {
    TRemoteCall call(*session_, REQUEST_TABLEEXISTS);
    call.Write(RemoteHandle).WriteString(base);
    return call.Execute().ReadValue<bool>();
  }
  return session_->DataEngine().FileExists(path_ + base + extension, IsMemory());
}

std::string TDataDirectory::GetTempTableName() const {
  // Thread id 1234567 gives 12345 and the candidates 123450, 123451 and so on; a shorter id is
  // used whole. The name is not reserved, so until its table exists another call can return the
  // same one.
  const std::string digits = std::to_string(GetThreadID()).substr(0, 5);
  for (std::uint32_t n = 0;; ++n) {
    const std::string candidate = digits + std::to_string(n);
    if (!TableExists(candidate, false, true)) {
      return candidate + session_->DataEngine().DataExtension;
    }
  }
}

}  // namespace dbe
