// Cuts a child's output, as it arrives in chunks, into lines. CR LF is one line end, CR alone and
// LF alone are one each, and a LF right after a line end gives none (so LF LF ends one line
// while CR CR gives an empty one). The state survives between chunks, so a CR LF split across two
// reads still counts once. A line may be of any length: it arrives whole.
// Not thread-safe; the runner calls it under its own lock.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace actions {

class OutputLineSplitter {
 public:
  // Receives each completed line; the text is valid only during the call.
  using LineSink = std::function<void(const std::string& line)>;

  // Room that is kept between lines, so ordinary lines need no allocation.
  static constexpr std::size_t kReservedLineBytes = 2000;

  OutputLineSplitter() { partial_.reserve(kReservedLineBytes); }

  void Split(std::string_view chunk, const LineSink& sink);

  // Hands out the text after the last line end as a line of its own, when there is one.
  void FlushPartialLine(const LineSink& sink);

  // Forgets the text since the last line end and the line-end state, for a new run.
  void Reset();

  bool HasPartialLine() const { return !partial_.empty(); }

 private:
  std::string partial_;
  bool line_ended_ = false;
};

}  // namespace actions
