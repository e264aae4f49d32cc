/*
 * Keeps one directory and one cursor between calls and runs the commands that begin with w on
 * them. The order matters: wdir makes the directory, wopen puts a cursor on it, and the row
 * commands need that cursor, or else they go unanswered. An engine error becomes a fail answer
 * with its code. wcrash gives no answer of its own: it writes transaction after transaction until
 * the process ends or an error is thrown.
 */
#include "record_write_commands.h"

#include <iostream>
#include <memory>

#include "../write_test_table.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"

namespace testing_support {
namespace {

namespace wt = dbe::write_test;

// The helper's one engine, which the table-lock commands made.
struct Writer {
  // Declared before the cursor and so destroyed after it, since the cursor is built on this
  // directory.
  std::unique_ptr<dbe::TDataDirectory> directory;
  std::unique_ptr<dbe::TDataCursor> cursor;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

std::string Rest(std::istream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

// Transactions of the seed's plan, one after the other, each reported once committed.
[[noreturn]] void RunCrashWrites(Writer& writer, std::uint32_t seed) {
  // Stands for the committed rows. The next plan is made from them, so a plan is applied here
  // after its commit, not while it is being written.
  wt::TRows rows;
  for (std::int32_t number = 1;; ++number) {
    const std::vector<wt::TPlannedWrite> plan = wt::PlanTransaction(seed, number, rows);
    writer.directory->StartTransaction(false, {wt::kTableName});
    for (const wt::TPlannedWrite& write : plan) {
      if (write.IsAppend) {
        wt::Append(*writer.cursor, write.Name, write.Row);
      } else {
        wt::Modify(*writer.cursor, write.Name, write.Name, write.Row);
      }
    }
    writer.directory->CommitTransaction(false, true, false);
    wt::ApplyPlan(plan, rows);
    // Printed after the commit and flushed by endl, so a number that was read means a finished
    // commit. A kill between the two leaves one transaction more than was reported.
    std::cout << "committed " << number << std::endl;
  }
}

}  // namespace

std::optional<std::string> RunRecordWriteCommand(const std::string& command, std::istream& in) {
  if (command.empty() || command[0] != 'w' || dbe::GetEngineInstance() == nullptr) {
    return std::nullopt;
  }
  Writer& writer = TheWriter();
  try {
    if (command == "wdir") {
      // The assignment below destroys the old directory, so the cursor standing on it has to go
      // first.
      writer.cursor.reset();
      writer.directory = std::make_unique<dbe::TDataDirectory>(
          *dbe::GetEngineInstance()->DataEngine().CreateSession(), Rest(in), "db");
      return "ok";
    }
    if (!writer.directory) return std::nullopt;
    if (command == "wopen") {
      int exclusive = 0;
      in >> exclusive;
      writer.cursor = std::make_unique<dbe::TDataCursor>(*writer.directory);
      writer.cursor->Open(wt::kTableName, exclusive != 0);
      return "ok";
    }
    if (command == "wclose") {
      writer.cursor.reset();
      return "ok";
    }
    if (!writer.cursor) return std::nullopt;
    dbe::TDataCursor& cursor = *writer.cursor;
    // The first argument is a record name, or for wcrash the digits of the seed.
    std::string name;
    in >> name;
    if (command == "wappend") {
      wt::TRow row;
      in >> row.Rank;
      row.Text = Rest(in);
      wt::Append(cursor, name, row);
    } else if (command == "wmodify") {
      std::string new_name;
      wt::TRow row;
      in >> new_name >> row.Rank;
      row.Text = Rest(in);
      wt::Modify(cursor, name, new_name, row);
    } else if (command == "wdelete") {
      wt::Delete(cursor, name);
    } else if (command == "wcrash") {
      RunCrashWrites(writer, static_cast<std::uint32_t>(std::stoul(name)));
    } else {
      return std::nullopt;
    }
    return "ok";
  } catch (const dbe::ELEDRAEngineError& error) {
    return "fail " + std::to_string(error.ErrorCode());
  }
}

}  // namespace testing_support
