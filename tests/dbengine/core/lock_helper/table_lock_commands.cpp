/*
 * Runs lock commands on one engine, one directory and at most one opened table, all kept between
 * calls. Once dir has made a directory, a command is first offered to the table-state handler, and
 * what that handler does not know goes on to the directory's lock entries. Both handlers answer
 * nothing for an unknown command. Engine errors raised inside Answer become fail answers with
 * their code.
 */
#include "table_lock_commands.h"

#include <memory>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"

namespace testing_support {
namespace {

// The order of the members counts: the directory is destroyed before the engine instance whose
// session it was made with.
struct Database {
  dbe::TEngineInstance instance;
  std::unique_ptr<dbe::TDataDirectory> directory;
  // Not owned. It points at the table that the directory's OpenTable returned, so it is cleared
  // when the directory is replaced.
  dbe::TDataTable* table = nullptr;
};

Database& TheDatabase() {
  static Database database;
  return database;
}

// Runs the action and turns an engine error into the answer's text; exceptions of other types pass
// through to the caller.
template <typename Action>
std::string Answer(Action action) {
  try {
    return action();
  } catch (const dbe::ELEDRAEngineError& error) {
    return "fail " + std::to_string(error.ErrorCode());
  }
}

// Uses db.directory without testing it, so the caller must have made sure there is one.
std::optional<std::string> RunTableStateCommand(Database& db, const std::string& command,
                                                std::istream& in) {
  if (command == "topen") {
    std::string name;
    in >> name;
    return Answer([&]() -> std::string {
      db.table = &db.directory->OpenTable(name, {}, false, false, nullptr, nullptr, false, true);
      return "ok";
    });
  }
  if (command == "tretries") {
    int count = 0;
    in >> count;
    // The session takes an 8-bit count, so 260 would arrive as 4.
    db.directory->Session().SetLockRetryCount(static_cast<std::uint8_t>(count));
    db.directory->Session().SetLockWaitTime(0);
    return std::string("ok");
  }
  if (command != "tlockrec" && command != "tunlockrec" && command != "tlocktable" &&
      command != "tunlocktable" && command != "tchanged" && command != "taddrec") {
    return std::nullopt;
  }
  // Stays 0 for the commands that carry no number.
  std::int32_t number = 0;
  in >> number;
  if (db.table == nullptr) return std::string("no table");
  dbe::TDataTable& table = *db.table;
  return Answer([&]() -> std::string {
    if (command == "tchanged") {
      // The answer is what BeginRead reports; the read is ended at once, so no read lock is held
      // between commands.
      const bool changed = table.BeginRead();
      table.EndRead();
      return changed ? "1" : "0";
    }
    if (command == "taddrec") {
      table.BeginWrite();
      dbe::TRecord* record = nullptr;
      // The record is marked modified while its buffer is still held, and the record count rises
      // just when a slot was taken. The flush comes before EndWrite, so the changes are written
      // out while the write is still in progress.
      if (table.DataFile().TakeFreeRecord(nullptr, record)) {
        record->Modified = true;
        table.DataFile().ReleaseBuffer(record);
        table.DataFile().State().IncRecordCount();
      }
      table.FlushBuffers(false, false, false, false, false);
      table.EndWrite();
    }
    if (command == "tlockrec") table.LockRecord(number);
    if (command == "tunlockrec") table.UnlockRecord(number);
    if (command == "tlocktable") table.LockTable();
    if (command == "tunlocktable") table.UnlockTable();
    return "ok";
  });
}

}  // namespace

std::optional<std::string> RunTableLockCommand(const std::string& command, std::istream& in) {
  Database& db = TheDatabase();
  if (db.directory) {
    if (auto answer = RunTableStateCommand(db, command, in)) return answer;
  }
  dbe::TDataEngine& engine = db.instance.DataEngine();
  if (command == "dir") {
    std::string path;
    std::getline(in >> std::ws, path);
    // Cleared first, because the table belongs to the directory that is about to be replaced.
    db.table = nullptr;
    db.directory = std::make_unique<dbe::TDataDirectory>(*engine.CreateSession(), path, "db");
    return std::string("ok ") + (db.directory->Locks()->NoLocking ? "1" : "0");
  }
  if (command == "retries") {
    std::uint16_t count = 0;
    in >> count;
    engine.ReadLockRetryCount = engine.WriteLockRetryCount = engine.TransLockRetryCount = count;
    engine.ReadLockWaitTime = engine.WriteLockWaitTime = engine.TransLockWaitTime = 0;
    return std::string("ok");
  }
  if (command != "tread" && command != "twrite" && command != "ttrans" && command != "tunlock") {
    return std::nullopt;
  }
  std::string table;
  // Read for twrite's sake; the other commands leave it at 0 and do not look at it.
  int with_trans = 0;
  in >> table >> with_trans;
  if (!db.directory) return std::string("no directory");
  return Answer([&]() -> std::string {
    dbe::TDataTableLocks& entry = db.directory->Locks()->GetTableLocks(table);
    if (command == "tread") return entry.ReadLock() ? "1" : "0";
    if (command == "twrite") return entry.WriteLock(with_trans != 0) ? "1" : "0";
    if (command == "ttrans") return entry.TransLock() ? "1" : "0";
    // What is left here is tunlock, which gives up all three locks without asking which of them
    // are held.
    entry.ReadUnlock();
    entry.WriteUnlock(true);
    entry.TransUnlock();
    return "ok";
  });
}

}  // namespace testing_support
