// Cuts a child's output, as it arrives in chunks, into lines. A CR LF pair is one line end, a lone
// CR and a lone LF are one each (so LF LF and CR CR both end a line and give an empty one). The
// state survives between chunks, so a CR LF split across two reads still counts once. A line may
// be of any length: it arrives whole.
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
  bool after_cr_ = false;  // the last character was a CR: a LF now completes its pair
};

}  // namespace actions
