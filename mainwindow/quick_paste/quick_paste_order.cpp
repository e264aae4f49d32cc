/*
 * Reverses a sort list in two passes: the first reads each item and checks that all share one
 * direction, the second writes the names back with the opposite one.
 */
#include "mainwindow/quick_paste/quick_paste_order.h"

#include <sstream>
#include <vector>

#include "platform/classlib/text_compare.h"

namespace mainwindow::quickpaste {

std::optional<std::string> ReversedOrderBy(const std::string& order_by) {
  std::vector<std::string> names;
  std::optional<bool> descending;
  std::istringstream items(order_by);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::istringstream words(item);
    std::string name;
    std::string direction;
    std::string rest;
    // Refuses a blank item and one with more than two words, so a name containing spaces is not
    // accepted.
    if (!(words >> name) || (words >> direction && words >> rest)) return std::nullopt;
    const std::string upper = classlib::AnsiUpperCase(direction);
    bool item_descending = false;
    if (upper == "DESC" || upper == "DESCENDING") {
      item_descending = true;
    } else if (!upper.empty() && upper != "ASC" && upper != "ASCENDING") {
      return std::nullopt;
    }
    if (descending.has_value() && *descending != item_descending) return std::nullopt;
    descending = item_descending;
    names.push_back(name);
  }
  // getline yields no last empty item for "a,", so the trailing comma needs its own test.
  if (names.empty() || order_by.ends_with(',')) return std::nullopt;
  std::string reversed;
  for (const std::string& name : names) {
    // Ascending is written without a keyword: "a,b ASC" becomes "a DESC,b DESC", and "a DESC"
    // becomes "a".
    reversed += (reversed.empty() ? "" : ",") + name + (*descending ? "" : " DESC");
  }
  return reversed;
}

}  // namespace mainwindow::quickpaste
