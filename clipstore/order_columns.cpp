/*
 * Splits an ORDER BY list at its commas, breaks each item into words at white space, and strips
 * the words that only tell the order until one plain column name is left. One item that does not
 * come down to such a name rejects the whole list. Names are compared in upper case but returned
 * as written.
 */
#include "clipstore/order_columns.h"

#include <algorithm>
#include <sstream>

#include "platform/classlib/text_compare.h"

namespace clipstore {
namespace {

bool IsPlainName(const std::string& word) {
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return !word.empty() && letter(word.front()) &&
         std::all_of(word.begin(), word.end(), [&](char c) { return letter(c) || digit(c); });
}

bool IsDirection(const std::string& upper) {
  return upper == "ASC" || upper == "ASCENDING" || upper == "DESC" || upper == "DESCENDING";
}

}  // namespace

std::optional<std::vector<std::string>> OrderColumns(const std::string& order_by) {
  std::vector<std::string> items;
  std::istringstream list(order_by);
  std::string item;
  while (std::getline(list, item, ',')) items.push_back(item);
  // For "a," getline yields just "a", so the comma at the end is tested on its own.
  if (items.empty() || order_by.ends_with(',')) return std::nullopt;
  std::vector<std::string> columns;
  std::vector<std::string> folded;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::istringstream stream(items[i]);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    // NOCASE belongs to the whole list and may close only its last item.
    if (i + 1 == items.size() && words.size() > 1 &&
        classlib::AnsiUpperCase(words.back()) == "NOCASE") {
      words.pop_back();
    }
    // NOCASE went first, so "Title DESC NOCASE" is "Title DESC" here and then "Title".
    if (words.size() == 2 && IsDirection(classlib::AnsiUpperCase(words.back()))) words.pop_back();
    if (words.size() != 1 || !IsPlainName(words.front())) return std::nullopt;
    const std::string upper = classlib::AnsiUpperCase(words.front());
    // "Title, title DESC" gives Title once.
    if (std::find(folded.begin(), folded.end(), upper) != folded.end()) continue;
    folded.push_back(upper);
    columns.push_back(words.front());
  }
  return columns;
}

}  // namespace clipstore
