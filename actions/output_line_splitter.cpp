#include "actions/output_line_splitter.h"

namespace actions {

void OutputLineSplitter::Split(std::string_view chunk, const LineSink& sink) {
  std::size_t run_start = 0;  // start of the ordinary characters not yet copied
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const char c = chunk[i];
    if (c != '\r' && c != '\n') {
      line_ended_ = false;
      continue;
    }
    partial_.append(chunk.substr(run_start, i - run_start));
    run_start = i + 1;
    // The flag stays set across skipped LFs: a run of LFs after a line end gives no lines.
    if (c == '\n' && line_ended_) continue;
    line_ended_ = true;
    sink(partial_);
    partial_.clear();
  }
  partial_.append(chunk.substr(run_start));
}

void OutputLineSplitter::FlushPartialLine(const LineSink& sink) {
  if (!partial_.empty()) sink(partial_);
  partial_.clear();
}

void OutputLineSplitter::Reset() {
  partial_.clear();
  line_ended_ = false;
}

}  // namespace actions
