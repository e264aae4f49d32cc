#include "actions/command_line_arguments.h"

#include "util/kv_windows_arguments.h"

namespace actions {

// The utility library holds the one splitter, shared with program launching.
std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  return KV_SplitWindowsArguments(command_line);
}

}  // namespace actions
