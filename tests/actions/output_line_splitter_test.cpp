/*
 * Checks how OutputLineSplitter cuts a stream of chunks into lines and hands each one to a sink.
 * It carries state from one Split call to the next: the unfinished line, and whether the last end
 * was a CR that a following LF would complete. FlushPartialLine delivers what is left at the end,
 * while Reset drops both parts of the state.
 */
#include "actions/output_line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* name;
  // Each chunk is a Split call of its own on the same splitter, like one read from a pipe.
  std::vector<std::string> chunks;
  std::vector<std::string> lines;    // delivered while splitting
  std::string rest;                  // delivered by the final flush ("" = nothing)
};

TEST(OutputLineSplitterTest, CutsChunksIntoLines) {
  // CR LF is a single end, also across two chunks, but LF CR is two: in a LF CR b the LF ends a,
  // the CR ends an empty line and b is left for the flush.
  const SplitCase cases[] = {
      {"crlf, lf and lf lf", {"a\r\nb\n\nc"}, {"a", "b", ""}, "c"},
      {"blank lines of a lf-only tool", {"one\n\n\ntwo\n"}, {"one", "", "", "two"}, ""},
      {"crlf crlf gives one empty line", {"a\r\n\r\nb\r\n"}, {"a", "", "b"}, ""},
      {"cr lf lf", {"a\r\n\n"}, {"a", ""}, ""},
      {"lf cr", {"a\n\rb"}, {"a", ""}, "b"},
      {"cr cr gives an empty line", {"a\r\r"}, {"a", ""}, ""},
      {"lone cr and lone lf", {"a\rb\nc\r"}, {"a", "b", "c"}, ""},
      {"crlf split across reads", {"x\r", "\ny\n"}, {"x", "y"}, ""},
      {"a line in pieces", {"ab", "cd", "e\n"}, {"abcde"}, ""},
      {"lf after a lf in the next read", {"a\n", "\n", "b"}, {"a", ""}, "b"},
      {"lf after a cr in the next read", {"a\r", "\n", "b"}, {"a"}, "b"},
      {"empty chunks", {"", "a", "", "\n"}, {"a"}, ""},
      {"leading cr", {"\rx\n"}, {"", "x"}, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    actions::OutputLineSplitter splitter;
    std::vector<std::string> lines;
    const auto sink = [&](const std::string& line) { lines.push_back(line); };
    for (const auto& chunk : row.chunks) splitter.Split(chunk, sink);
    EXPECT_EQ(lines, row.lines);
    // Cleared so that the next check sees only what the flush delivers.
    lines.clear();
    splitter.FlushPartialLine(sink);
    EXPECT_EQ(lines, row.rest.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{row.rest});
    EXPECT_FALSE(splitter.HasPartialLine());
  }
}

TEST(OutputLineSplitterTest, DeliversALineLongerThanItsReservedRoomWhole) {
  actions::OutputLineSplitter splitter;
  std::vector<std::string> lines;
  const auto sink = [&](const std::string& line) { lines.push_back(line); };
  // Three times the reserved room and 7 more, fed in pieces of 999 bytes, so the line has to
  // outgrow its buffer.
  const std::string long_line(actions::OutputLineSplitter::kReservedLineBytes * 3 + 7, 'q');
  for (std::size_t at = 0; at < long_line.size(); at += 999) {
    splitter.Split(std::string_view(long_line).substr(at, 999), sink);
  }
  splitter.Split("\r\n", sink);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], long_line);
}

TEST(OutputLineSplitterTest, ResetForgetsThePartialLineAndTheLineEnd) {
  actions::OutputLineSplitter splitter;
  std::vector<std::string> lines;
  const auto sink = [&](const std::string& line) { lines.push_back(line); };
  splitter.Split("old\nleft", sink);
  splitter.Reset();
  // Had the first Reset kept the partial line, this would come out as leftleft.
  splitter.Split("left\r", sink);
  splitter.Reset();
  splitter.Split("\nnew\n", sink);  // the LF no longer completes a CR LF pair
  EXPECT_EQ(lines, (std::vector<std::string>{"old", "left", "", "new"}));
}

}  // namespace
