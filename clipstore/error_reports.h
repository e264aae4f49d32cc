// How the clip store's operations report what their statements raise: a database error as
// "Error <code>: " + its message with the show flag, another class-library exception with the
// second code, anything else as "Exception in <name>." on the status line only. A failed write
// leaves no pending edit behind, so that one failure gives one box.
#pragma once

#include <exception>
#include <string>

#include "clipstore/clip_store_host.h"
#include "platform/classlib/data_set.h"
#include "platform/classlib/database_error.h"

namespace clipstore {

// Runs the work; true when it ended without an exception.
template <typename Work>
bool Reported(ClipStoreHost& host, const char* database_code, const char* other_code,
              const char* name, Work work) {
  try {
    work();
    return true;
  } catch (const classlib::EDatabaseError& error) {
    host.ShowStatusMessageError(std::string("Error ") + database_code + ": " + error.Message(),
                                true);
  } catch (const classlib::Exception& error) {
    host.ShowStatusMessageError(std::string("Error ") + other_code + ": " + error.Message(), true);
  } catch (const std::exception&) {
    host.ShowStatusMessageError(std::string("Exception in ") + name + ".", false);
  }
  return false;
}

// Gives up the table's pending edit or insert after a write failed: left pending, the table's
// next move would write it again outside any handler, and the engine's raw text would follow
// the program's box.
inline void CancelPendingEdit(classlib::TDataSet& table) {
  if (!table.Active() ||
      (table.State() != classlib::dsEdit && table.State() != classlib::dsInsert)) {
    return;
  }
  try {
    table.Cancel();
  } catch (const std::exception&) {
    // The failure of the write is the one to report.
  }
}

// Writes the table's pending edit; when the write fails the edit is given up before the error
// goes on to its report.
inline void PostOrCancel(classlib::TDataSet& table) {
  try {
    table.Post();
  } catch (...) {
    CancelPendingEdit(table);
    throw;
  }
}

}  // namespace clipstore
