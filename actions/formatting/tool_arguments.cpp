#include "actions/formatting/tool_arguments.h"

#include "actions/command_line_arguments.h"

namespace formatting {

std::string QuoteWindowsArgument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // 2n+1 backslashes give n backslashes and a literal quote.
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Backslashes before the closing quote are doubled so that it still closes.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string ExpandArgumentsOneByOne(const std::string& arguments,
                                    const std::function<std::string(const std::string&)>& expand) {
  std::string joined;
  for (const std::string& argument : actions::SplitCommandLine(arguments)) {
    if (!joined.empty()) joined += ' ';
    joined += QuoteWindowsArgument(expand(argument));
  }
  return joined;
}

}  // namespace formatting
