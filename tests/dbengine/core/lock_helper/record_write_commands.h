// The lock helper's commands that write the write-test table (write_test_table.h) through a
// cursor of its own engine, session and directory:
//   wdir <path>                         -> "ok"   the directory (path ends with its delimiter)
//   wopen <exclusive 0|1>               -> "ok" | "fail <engine code>"
//   wappend <name> <rank> <text>        -> "ok" | "fail <engine code>"   (text: the line's rest)
//   wmodify <name> <new name> <rank> <text> -> "ok" | "fail <engine code>"
//   wdelete <name>                      -> "ok" | "fail <engine code>"
//   wclose                              -> "ok"
//   wcrash <seed>                       -> a line "committed <n>" after each transaction n of
//                                          the seed's plan is committed, without end: the test
//                                          kills the helper at some moment
// Names here hold no blanks.
#pragma once

#include <istream>
#include <optional>
#include <string>

namespace testing_support {

// The answer to the command, or nothing when it is not one of these.
std::optional<std::string> RunRecordWriteCommand(const std::string& command, std::istream& in);

}  // namespace testing_support
