// The application include and exclude lists of the capture: which source programs' copies
// are kept. Entries are program file names, one a line, compared without letter case and
// surrounding blanks; exclusion wins over the only-list. Pure functions.
#pragma once

#include <string>
#include <vector>

namespace capture {

// current is the source program's file name; previous the one before it, which counts only
// when the caller saw the change within the last 200 ms (empty otherwise). An only-list with
// no non-empty line allows every program.
bool IsExcludedByApplicationLists(const std::string& current, const std::string& previous,
                                  const std::vector<std::string>& exclude_lines,
                                  const std::vector<std::string>& only_lines);

}  // namespace capture
