// The environment a tool is started with, built from the runner's environment lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace actions {

// One NAME=value entry per line. Each CR or LF ends an entry, and a LF right after another
// line-end character is skipped, so CR LF and LF LF each end one entry while CR CR leaves an
// empty one; the first empty entry ends the block, and the lines after it are not used.
std::vector<std::string> BuildEnvironmentBlock(std::string_view lines);

}  // namespace actions
