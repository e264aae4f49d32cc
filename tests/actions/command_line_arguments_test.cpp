/*
 * Table tests for two text splitters: one cuts a command line into arguments, the other cuts a
 * text into environment entries. Both tables share one row type, and SCOPED_TRACE names the
 * failing row.
 */
#include "actions/command_line_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/environment_block.h"

namespace {

struct ListCase {
  const char* name;
  const char* input;
  std::vector<std::string> expected;
};

TEST(CommandLineArgumentsTest, SplitsByTheWindowsQuotingRules) {
  // A run of backslashes escapes only before a quote: two and a quote give one backslash and a
  // closing quote, three and a quote give one backslash and a literal quote.
  const ListCase cases[] = {
      {"empty", "", {}},
      {"blanks only", " \t ", {}},
      {"plain words", "a  b\tc", {"a", "b", "c"}},
      {"quoted blank", "\"C:\\Program Files\\x.exe\" -v", {"C:\\Program Files\\x.exe", "-v"}},
      {"quotes inside a word", "ab\"c d\"e", {"abc de"}},
      {"empty quoted", "a \"\" b", {"a", "", "b"}},
      {"escaped quote", "a\\\"b", {"a\"b"}},
      {"even backslashes before a quote", "\"a\\\\\" b", {"a\\", "b"}},
      {"odd backslashes before a quote", "\"a\\\\\\\"b\"", {"a\\\"b"}},
      {"backslashes not before a quote", "c:\\dir\\\\x", {"c:\\dir\\\\x"}},
      {"doubled quote inside quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"semicolons and dollars stay text", "$(rm -rf) ; `x`", {"$(rm", "-rf)", ";", "`x`"}},
      {"line breaks stay inside", "a\r\nb", {"a\r\nb"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(actions::SplitCommandLine(row.input), row.expected);
  }
}

TEST(EnvironmentBlockTest, OneEntryPerLineAndAnEmptyLineEndsTheBlock) {
  // The rows fit a break of one CR or LF that also takes a directly following LF, so LF LF is one
  // break but CR CR leaves an empty line.
  const ListCase cases[] = {
      {"empty", "", {}},
      {"crlf", "A=1\r\nB=2\r\n", {"A=1", "B=2"}},
      {"lf lf is one break", "A=1\n\nB=2", {"A=1", "B=2"}},
      {"lone cr", "A=1\rB=2", {"A=1", "B=2"}},
      {"cr cr ends the block", "A=1\r\rB=2", {"A=1"}},
      {"crlf crlf ends the block", "A=1\r\n\r\nB=2", {"A=1"}},
      {"leading break gives nothing", "\r\nA=1", {}},
      {"no final break", "A=1", {"A=1"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(actions::BuildEnvironmentBlock(row.input), row.expected);
  }
}

}  // namespace
