/*
 * Scans the text once from left to right, copying plain runs and looking up each percent-delimited
 * name.
 */
#include "environment_expansion.h"

#include "environment.h"

namespace os {

std::string ExpandEnvironmentStrings(const std::string& text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('%', pos);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    out.append(text, pos, open - pos);
    const std::string name = text.substr(open + 1, close - open - 1);
    const auto value = name.empty() ? std::nullopt : GetEnvironmentVariable(name);
    if (value) {
      out += *value;
      pos = close + 1;
    } else {
      // The closing '%' is left for the next round: "50% of %HOME%" first looks up " of ", then
      // still expands "%HOME%".
      out.append(text, open, close - open);
      pos = close;
    }
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace os
