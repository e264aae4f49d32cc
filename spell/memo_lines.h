// Where each line of a memo's text starts, found in one pass: a line ends at LF, a CR before it
// is not part of the line. Only the starts are kept, as a memo may hold a long text of which
// few lines are shown; the text must outlive the object.
#pragma once

#include <string>
#include <vector>

namespace spell {

class TMemoLines {
 public:
  explicit TMemoLines(const std::string& text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t at = text.find('\n'); at != std::string::npos;
         at = text.find('\n', at + 1)) {
      starts_.push_back(static_cast<int>(at + 1));
    }
  }

  int Count() const { return static_cast<int>(starts_.size()); }
  int Start(int line) const { return starts_[static_cast<std::size_t>(line)]; }
  // The line holding the character position (the last line for a position past the end).
  int LineAt(int position) const {
    int line = Count() - 1;
    while (line > 0 && Start(line) > position) --line;
    return line;
  }
  std::string Text(int line) const {
    const auto start = static_cast<std::size_t>(Start(line));
    std::size_t end =
        line + 1 < Count() ? static_cast<std::size_t>(Start(line + 1)) - 1 : text_.size();
    if (end > start && text_[end - 1] == '\r') --end;
    return text_.substr(start, end - start);
  }

 private:
  const std::string& text_;
  std::vector<int> starts_;
};

}  // namespace spell
