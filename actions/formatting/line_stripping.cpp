/*
 * Narrows a view of the line step by step and copies only the result. The order matters: fixed
 * counts go first, then the searches for the text to keep, then the listed items, and white space
 * last. Each step sees only what the earlier ones left.
 */
#include "actions/formatting/line_stripping.h"

#include <string_view>

#include "util/kv_text.h"

namespace formatting {

std::vector<std::string> ParseStripItems(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) {
      items.push_back(list.substr(start));
      break;
    }
    // A comma where an item should begin stands for itself: "ab,,c" gives "ab", "," and "c". No
    // item is ever empty.
    items.push_back(comma == start ? std::string(",") : list.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

namespace {

// Passes over the items in list order, each removing an item once where the view begins (or
// ends) with it, until a pass removes nothing. The view only shrinks, so no copy is made.
std::string_view StripItems(std::string_view line, const std::vector<std::string>& items,
                            bool at_end) {
  bool removed = true;
  // With the items "-" and ">", "->-x" loses two characters in the first pass and one in the
  // second, leaving "x".
  while (removed) {
    removed = false;
    for (const std::string& item : items) {
      // An empty item would match forever, and a longer one would make the size subtraction below
      // wrap around.
      if (item.empty() || item.size() > line.size()) continue;
      if (!at_end && line.substr(0, item.size()) == item) {
        line.remove_prefix(item.size());
        removed = true;
      } else if (at_end && line.substr(line.size() - item.size()) == item) {
        line.remove_suffix(item.size());
        removed = true;
      }
    }
  }
  return line;
}

}  // namespace

std::string StripLine(const std::string& line, const LineStripping& strip) {
  std::string_view view(line);
  const auto cut = [&view](std::int64_t count, bool from_end) {
    if (count <= 0) return;
    if (static_cast<std::uint64_t>(count) >= view.size()) {
      view = std::string_view();
    } else if (from_end) {
      view.remove_suffix(static_cast<std::size_t>(count));
    } else {
      view.remove_prefix(static_cast<std::size_t>(count));
    }
  };
  cut(strip.trim_left, false);
  cut(strip.trim_right, true);
  if (!strip.keep_from.empty()) {
    // The found text itself stays: keeping from "b" through "d" turns "abcde" into "bcd".
    const std::size_t at = view.find(strip.keep_from);
    if (at != std::string_view::npos) view.remove_prefix(at);
  }
  if (!strip.keep_through.empty()) {
    const std::size_t at = view.find(strip.keep_through);
    if (at != std::string_view::npos) view = view.substr(0, at + strip.keep_through.size());
  }
  if (!strip.leading_items.empty()) view = StripItems(view, strip.leading_items, false);
  if (!strip.trailing_items.empty()) view = StripItems(view, strip.trailing_items, true);
  // Blanks are trimmed last, so a blank before a leading item keeps that item from matching.
  if (strip.trim_whitespace) return util::TrimSpaceAndControls(view);
  return std::string(view);
}

}  // namespace formatting
