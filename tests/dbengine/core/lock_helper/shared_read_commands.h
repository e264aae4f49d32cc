// The lock helper's commands that read the two-process read test's table (shared_read_table.h)
// through a cursor of its own, opened shared and kept open so that its caches stay warm:
//   sopen <path>   -> "ok" | "fail <engine code>"   (path: the directory, ending with its
//                                                   delimiter; "dir" made the engine first)
//   srow <id>      -> the row as shared_read::Describe gives it | "fail <engine code>"
//   sorder         -> the ids in Rank order | "fail <engine code>"
//   sbegin         -> "ok"   stands before the first row in Rank order
//   snext          -> the next row as shared_read::NextInRankOrder gives it | "fail <code>"
//   sclose         -> "ok"
#pragma once

#include <istream>
#include <optional>
#include <string>

namespace testing_support {

// The answer to the command, or nothing when it is not one of these.
std::optional<std::string> RunSharedReadCommand(const std::string& command, std::istream& in);

}  // namespace testing_support
