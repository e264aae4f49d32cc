// The lock helper's commands on a database directory's table locks, run through the engine's
// own lock-file objects (one engine, session and directory per helper process):
//   dir <path>                      -> "ok <no-locking 0|1>"   opens the directory (path ends
//                                                              with its delimiter)
//   retries <count>                 -> "ok"   every table-lock retry count; waits of 0 ms
//   tread <table>                   -> "1" | "0" | "fail <engine code>"
//   twrite <table> <with-trans 0|1> -> "1" | "0" | "fail <engine code>"
//   ttrans <table>                  -> "1" | "0" | "fail <engine code>"
//   tunlock <table>                 -> "ok" | "fail <engine code>"   releases all three
// and on one table state of the directory (record locks retry with the session's settings):
//   topen <table>                   -> "ok" | "fail <engine code>"   opens it shared
//   tretries <count>                -> "ok"   the session's record-lock retries; waits of 0 ms
//   tlockrec <n> / tunlockrec <n>   -> "ok" | "fail <engine code>"
//   tlocktable / tunlocktable       -> "ok" | "fail <engine code>"
//   tchanged                        -> "1" | "0"   whether a read lock finds the table changed
//   taddrec                         -> "ok" | "fail <engine code>"   adds a record and flushes
#pragma once

#include <istream>
#include <optional>
#include <string>

namespace testing_support {

// The answer to the command, or nothing when it is not one of these.
std::optional<std::string> RunTableLockCommand(const std::string& command, std::istream& in);

}  // namespace testing_support
