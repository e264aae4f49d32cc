#include "tool_text_fuzz_entry.h"

#include <string>
#include <string_view>

#include "actions/command_line_arguments.h"
#include "actions/environment_block.h"
#include "actions/output_line_splitter.h"

namespace runner_test {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool FuzzToolTextOnce(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return true;
  // The first byte chooses where the output is cut into two reads.
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);

  std::size_t argument_bytes = 0;
  for (const auto& argument : actions::SplitCommandLine(text)) argument_bytes += argument.size();
  if (argument_bytes > text.size()) return false;

  for (const auto& entry : actions::BuildEnvironmentBlock(text)) {
    if (entry.empty()) return false;
    for (const char c : entry) {
      if (IsLineEnd(c)) return false;
    }
  }

  // Every byte that is no line end arrives in exactly one line, in order.
  actions::OutputLineSplitter splitter;
  std::string joined;
  bool sound = true;
  const auto sink = [&](const std::string& line) {
    for (const char c : line) sound = sound && !IsLineEnd(c);
    joined += line;
  };
  splitter.Split(text.substr(0, cut), sink);
  splitter.Split(text.substr(cut), sink);
  splitter.FlushPartialLine(sink);
  std::string expected;
  for (const char c : text) {
    if (!IsLineEnd(c)) expected += c;
  }
  return sound && joined == expected;
}

}  // namespace runner_test
