// How the clip store's operations report what their statements raise: a database error as
// "Error <code>: " + its message with the show flag, another class-library exception with the
// second code, anything else as "Exception in <name>." on the status line only.
#pragma once

#include <exception>
#include <string>

#include "clipstore/clip_store_host.h"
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

}  // namespace clipstore
