/*
 * Cuts a command text into arguments in one forward scan, with quoting starting afresh for each
 * argument.
 */
#include "util/kv_windows_arguments.h"

namespace {

bool IsArgumentBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> KV_SplitWindowsArguments(std::string_view text) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && IsArgumentBlank(text[at])) ++at;
    if (at >= text.size()) break;

    std::string argument;
    bool quoted = false;
    // A quote that is never closed keeps blanks in the argument up to the end of the text.
    while (at < text.size() && (quoted || !IsArgumentBlank(text[at]))) {
      if (text[at] == '\\') {
        std::size_t backslashes = 0;
        while (at < text.size() && text[at] == '\\') {
          ++backslashes;
          ++at;
        }
        if (at < text.size() && text[at] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote; two give one
          // backslash, and the quote switches quoting.
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++at;
          }
          // An even count leaves the quote to act below.
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      if (text[at] == '"') {
        // Quoting stays on after the pair, so "a"" b" is the single argument a" b.
        if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
          argument += '"';
          at += 2;
          continue;
        }
        quoted = !quoted;
        ++at;
        continue;
      }
      argument += text[at++];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}
