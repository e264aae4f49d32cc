#include "kv_justify.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSentencePunctuation = ".,;:?!";

bool IsSentencePunctuation(char c) { return kSentencePunctuation.find(c) != std::string_view::npos; }

// The blank-run starts of a line whose first non-blank character is at `first`, kept in step
// with the line as blanks go in. Every blank goes in at a gap's start, so the gap's own start
// stays and every later gap moves one to the right.
class Gaps {
 public:
  Gaps(std::string& line, std::size_t first) : line_(line) {
    for (std::size_t i = first + 1; i < line_.size(); ++i) {
      if (line_[i] == ' ' && line_[i - 1] != ' ') starts_.push_back(i);
    }
  }

  int count() const { return static_cast<int>(starts_.size()); }

  bool FollowsPunctuation(int gap) const { return IsSentencePunctuation(line_[Start(gap) - 1]); }

  void Widen(int gap) {
    line_.insert(Start(gap), 1, ' ');
    for (std::size_t j = static_cast<std::size_t>(gap) + 1; j < starts_.size(); ++j) ++starts_[j];
  }

  // The gap that starts at a position, or -1.
  int GapAt(std::size_t position) const {
    for (std::size_t j = 0; j < starts_.size(); ++j) {
      if (starts_[j] == position) return static_cast<int>(j);
    }
    return -1;
  }

 private:
  std::size_t Start(int gap) const { return starts_[static_cast<std::size_t>(gap)]; }

  std::string& line_;
  std::vector<std::size_t> starts_;
};

}  // namespace

bool Kvb_JustifyLine(std::string& line, int extra, int maxPerGap) {
  // A negative count can widen nothing; it is refused like 0.
  if (line.empty() || extra <= 0) return false;
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  Gaps gaps(line, first);
  const int gap_count = gaps.count();
  if (gap_count == 0 || extra / gap_count > maxPerGap) return false;

  // Whole rounds over every gap; leaves fewer blanks than gaps.
  for (int gap = 0; extra >= gap_count; gap = (gap + 1) % gap_count) {
    gaps.Widen(gap);
    --extra;
  }

  // A blank after sentence punctuation first. A blank that follows the punctuation is the start
  // of a gap.
  int remaining = gap_count;
  for (std::size_t i = first; extra > 0 && i + 1 < line.size(); ++i) {
    if (IsSentencePunctuation(line[i]) && line[i + 1] == ' ') {
      gaps.Widen(gaps.GapAt(i + 1));
      --extra;
      --remaining;
    }
  }
  if (extra == 0) return true;

  // Spread over the gaps that follow no punctuation; step is at least 1 because fewer blanks
  // than gaps are left.
  if (remaining > 0) {
    const int step = remaining / extra;
    int counted = 0;
    for (int gap = 0; gap < gap_count; ++gap) {
      if (gaps.FollowsPunctuation(gap)) continue;
      if (++counted >= step) {
        gaps.Widen(gap);
        counted = 0;
        if (--extra == 0) return true;
      }
    }
  }

  const int step = gap_count / extra;
  int counted = 0;
  for (int gap = 0; gap < gap_count; ++gap) {
    if (++counted >= step) {
      gaps.Widen(gap);
      counted = 0;
      if (--extra == 0) return true;
    }
  }
  // Blanks that found no place are dropped.
  return true;
}
