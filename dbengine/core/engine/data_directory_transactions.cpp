// The directory's transactions: over a list of tables (each takes its own transaction byte, in
// the order of the tables' lock ids, so two limited transactions cannot wait for each other in
// a circle) or over all tables (the transaction bytes of all tables as one range, and the write
// ranges of all tables while committing).
#include <algorithm>
#include <optional>

#include "dbengine/core/base/list_comparisons.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/files/engine_paths.h"

namespace dbe {

namespace {

// A table without a lock entry yields no id, and the comparison must accept that case.
std::optional<std::int32_t> LockOrderOf(const TDataTable* table) {
  if (table->TableLocks == nullptr) return std::nullopt;
  return table->TableLocks->TableId();
}

// Rolls every state back, keeping the first error for the caller.
template <typename Tables>
void RollBackAll(const Tables& tables) {
  // The whole list is walked, last table first, including tables whose StartTransaction was never
  // reached, so RollbackTransaction must cope with those.
  for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
    try {
      (*it)->RollbackTransaction();
    } catch (const std::exception&) {
      // The first failure is the one reported.
    }
  }
}

}  // namespace

void TDataDirectory::StartTransaction(bool skip_server, const std::vector<std::string>& names) {
  // Transactions do not nest: a second start returns silently, and the first commit with end or
  // rollback finishes the one that runs.
  if (ReadOnly || InTransaction) return;
  if (IsRemote()) {
    // The server runs the transaction; this side keeps only its state.
    if (!skip_server) {
      TRemoteCall call(*session_, REQUEST_STARTTRANS);
      call.Write(RemoteHandle);
      // A server below 40600 receives only the handle and no table list, although this side still
      // marks the transaction as limited when names were given.
      if (session_->ServerVersion >= 40600) {
        call.Write(static_cast<std::int32_t>(names.size()));
        for (const std::string& name : names) call.WriteString(name);
      }
      call.Execute();
    }
    LimitedTransaction = !names.empty();
    InTransaction = true;
    return;
  }
  if (!names.empty()) {
    StartLimitedTransaction(names);
  } else {
    StartFullTransaction();
  }
  // Set only after the start succeeded. Until then OpenTable sees no running transaction, so a
  // table opened by the limited start is not started there and again in its loop.
  InTransaction = true;
}

void TDataDirectory::StartLimitedTransaction(const std::vector<std::string>& names) {
  LimitedTransaction = true;
  const std::string& extension = session_->DataEngine().DataExtension;
  TransactionTables.clear();
  try {
    for (const std::string& listed : names) {
      // Extension and excess length go before the lookup. With the extension ".dat", "orders.dat"
      // and "orders" reach the same table, and the search below keeps it from being listed and
      // started twice.
      const std::string name = RemoveFileExt(listed, extension).substr(0, kMaxNameLength);
      TDataTable* table = FindTable(name);
      if (table == nullptr)
        table = &OpenTable(name, {}, false, false, nullptr, nullptr, true, false);
      if (std::find(TransactionTables.begin(), TransactionTables.end(), table) ==
          TransactionTables.end()) {
        TransactionTables.push_back(table);
      }
    }
    // Sorting must finish before the first StartTransaction, since that call takes the lock.
    // Tables with ids 7 and 3 are locked as 3, then 7, whatever order the caller named them in.
    std::stable_sort(TransactionTables.begin(), TransactionTables.end(),
                     [](const TDataTable* a, const TDataTable* b) {
                       return CompareTableLockOrder(LockOrderOf(a), LockOrderOf(b)) < 0;
                     });
    for (TDataTable* table : TransactionTables) table->StartTransaction();
  } catch (...) {
    // The rollback needs the list, so clearing comes after it. CloseUnusedTables then drops the
    // tables opened only for this attempt, and the first error goes on to the caller.
    RollBackAll(TransactionTables);
    TransactionTables.clear();
    LimitedTransaction = false;
    CloseUnusedTables();
    throw;
  }
}

void TDataDirectory::StartFullTransaction() {
  LimitedTransaction = false;
  if (IsRemote()) return;
  // Taken outside the try block: when this lock fails, no table has started and there is nothing
  // to undo. Tables opened later join through OpenTable.
  locks_->TransLockAll();
  try {
    for (const auto& table : tables_) table->StartTransaction();
  } catch (...) {
    RollBackAll(tables_);
    locks_->TransUnlockAll();
    throw;
  }
}

void TDataDirectory::CommitTransaction(bool flush_to_disk, bool end, bool skip_server) {
  if (ReadOnly || !InTransaction) return;
  if (IsRemote()) {
    if (!skip_server) {
      TRemoteCall call(*session_, REQUEST_COMMITTRANS);
      call.Write(RemoteHandle).Write(end).Write(flush_to_disk);
      call.Execute();
    }
  } else if (LimitedTransaction) {
    for (auto it = TransactionTables.rbegin(); it != TransactionTables.rend(); ++it) {
      (*it)->CommitTransaction(flush_to_disk, end);
    }
  } else if (!IsRemote()) {
    // Also outside the try block, so a refused write lock leaves the transaction running. If a
    // table's commit throws, only the write ranges are released; InTransaction and the transaction
    // bytes stay, and the caller can still roll back.
    locks_->WriteLockAll();
    try {
      for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) {
        (*it)->CommitTransaction(flush_to_disk, end);
      }
    } catch (...) {
      locks_->WriteUnlockAll();
      throw;
    }
    locks_->WriteUnlockAll();
    // With end false the changes are committed but the transaction goes on, so its bytes stay
    // locked and the state below is kept.
    if (end) locks_->TransUnlockAll();
  }
  if (end) {
    InTransaction = false;
    LimitedTransaction = false;
    // The list holds plain pointers, so it is emptied before CloseUnusedTables can free the tables
    // they point to.
    TransactionTables.clear();
    CloseUnusedTables();
  }
}

void TDataDirectory::RollbackTransaction(bool skip_server) {
  if (ReadOnly || !InTransaction) return;
  if (IsRemote()) {
    if (!skip_server) {
      TRemoteCall call(*session_, REQUEST_ROLLBACKTRANS);
      call.Write(RemoteHandle);
      call.Execute();
    }
  } else if (LimitedTransaction) {
    for (auto it = TransactionTables.rbegin(); it != TransactionTables.rend(); ++it) {
      (*it)->RollbackTransaction();
    }
  } else {
    // Every table is rolled back before the transaction bytes are given up, so no other session
    // can start a transaction on these tables halfway through.
    for (auto it = tables_.rbegin(); it != tables_.rend(); ++it) (*it)->RollbackTransaction();
    if (!IsRemote()) locks_->TransUnlockAll();
  }
  InTransaction = false;
  LimitedTransaction = false;
  TransactionTables.clear();
  CloseUnusedTables();
}

void TDataDirectory::CommitBeforeMaintenance() {
  if (InTransaction) CommitTransaction(true, true, false);
}

void TDataDirectory::CloseUnusedTables() {
  // Counting down keeps the remaining indexes valid when ReleaseTable removes entry i. The bounds
  // check covers a list that shrank by more than one entry.
  for (std::size_t i = tables_.size(); i-- > 0;) {
    if (i >= tables_.size()) continue;
    TDataTable& table = *tables_[i];
    if (table.OpenCount == 0) ReleaseTable(table, false, true, nullptr, nullptr);
  }
}

}  // namespace dbe
