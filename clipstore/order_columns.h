// The columns an ORDER BY list names, so that a statement which only needs the order and the
// clips' Index can select those columns instead of whole rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace clipstore {

// The column of each item of `order_by` ("name", "name ASC|DESC", comma-separated, the list
// perhaps ending in NOCASE), in order, each once. Nothing for a list with anything else in it
// (a column number, a qualified or quoted name, an expression, an empty item): such an order
// may mean something only the whole row gives.
std::optional<std::vector<std::string>> OrderColumns(const std::string& order_by);

}  // namespace clipstore
