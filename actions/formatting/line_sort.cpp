/*
 * Splits the text into lines, puts them in order, prunes repeats and joins them again. Ordering
 * comes before pruning, so it decides which of several equal lines survives. The order also
 * selects the pruning method: a sort needs only a look at the last kept line, the others a set of
 * all keys seen.
 */
#include "actions/formatting/line_sort.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "actions/formatting/format_lines.h"
#include "platform/os/code_page.h"
#include "util/kv_random.h"

namespace formatting {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Ordinal byte order, or with A..Z folded to a..z.
bool LineLess(const std::string& a, const std::string& b, bool case_insensitive) {
  if (!case_insensitive) return a < b;
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, bytes of 128 and up come after ASCII, as they do in the plain
        // string comparison.
        return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
      });
}

// The form two lines share when they count as equal.
std::string EqualityKey(const std::string& line, bool case_insensitive) {
  if (!case_insensitive) return line;
  std::string key = line;
  // This folds the letters of the whole code page, while LineLess folds only A to Z.
  for (char& c : key) c = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(c)));
  return key;
}

void Shuffle(std::vector<std::string>& lines, const RandomInRange& random) {
  const auto count = static_cast<std::int32_t>(lines.size());
  for (std::int32_t i = count - 1; i >= 0; --i) {
    std::int32_t j = random ? random(0, count - 1) : KV_RandomInRange(0, count - 1);
    // A caller's generator may return a number out of range; the clamp keeps the index inside the
    // vector.
    j = std::clamp(j, 0, count - 1);
    std::swap(lines[static_cast<std::size_t>(i)], lines[static_cast<std::size_t>(j)]);
  }
}

void DropFollowingRepeats(std::vector<std::string>& lines, bool case_insensitive) {
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  std::string kept_key;
  for (std::string& line : lines) {
    std::string key = EqualityKey(line, case_insensitive);
    // The key starts out empty, so without the first test an empty first line would be taken for a
    // repeat.
    if (!kept.empty() && key == kept_key) continue;
    kept_key = std::move(key);
    kept.push_back(std::move(line));
  }
  lines.swap(kept);
}

void DropLaterRepeats(std::vector<std::string>& lines, bool case_insensitive) {
  std::unordered_set<std::string> seen;
  seen.reserve(lines.size());
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  for (std::string& line : lines) {
    // The set holds its own copy of the key, so the line can be moved away afterwards.
    if (seen.insert(EqualityKey(line, case_insensitive)).second) kept.push_back(std::move(line));
  }
  lines.swap(kept);
}

}  // namespace

std::string SortAndPruneLines(const std::string& text, const LineSort& sort,
                              const RandomInRange& random) {
  std::vector<std::string> lines = SplitFormatLines(text);
  const bool ci = sort.case_insensitive;
  switch (sort.order) {
    case LineOrder::kAscending:
      std::sort(lines.begin(), lines.end(),
                [ci](const std::string& a, const std::string& b) { return LineLess(a, b, ci); });
      break;
    case LineOrder::kDescending:
      // Descending swaps the arguments instead of negating the result, because std::sort needs
      // equal lines to compare false both ways.
      std::sort(lines.begin(), lines.end(),
                [ci](const std::string& a, const std::string& b) { return LineLess(b, a, ci); });
      break;
    case LineOrder::kReverse:
      std::reverse(lines.begin(), lines.end());
      break;
    case LineOrder::kRandom:
      Shuffle(lines, random);
      break;
    case LineOrder::kNone:
      break;
  }
  // Reversing "A", "b", "a" without regard to case puts "a" first, so "a" and "b" remain.
  if (sort.remove_duplicates) {
    const bool sorted = sort.order == LineOrder::kAscending || sort.order == LineOrder::kDescending;
    sorted ? DropFollowingRepeats(lines, ci) : DropLaterRepeats(lines, ci);
  }
  std::string result;
  // The two extra bytes cover the line break added to a last line that had none.
  result.reserve(text.size() + 2);
  for (const std::string& line : lines) {
    result += line;
    result += "\r\n";
  }
  return result;
}

}  // namespace formatting
