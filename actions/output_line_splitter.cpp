#include "actions/output_line_splitter.h"

namespace actions {

void OutputLineSplitter::Split(std::string_view chunk, const LineSink& sink) {
  std::size_t run_start = 0;  // start of the ordinary characters not yet copied
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const char c = chunk[i];
    if (c != '\r' && c != '\n') {
      after_cr_ = false;
      continue;
    }
    partial_.append(chunk.substr(run_start, i - run_start));
    run_start = i + 1;
    // The LF of a CR LF pair: its line was handed out at the CR.
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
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
  after_cr_ = false;
}

}  // namespace actions
