// The ORDER BY text of a quick-paste section turned around, so that its last rows can be asked
// for as the first rows (TOP) of the reversed order.
#pragma once

#include <optional>
#include <string>

namespace mainwindow::quickpaste {

// Every item of `order_by` ("name" or "name ASC|DESC", comma-separated) with its direction
// flipped. Only when all items run one way: the engine then breaks ties between equal keys in
// exactly the reverse order too, so TOP n of the result is the last n rows of `order_by`,
// backwards. Nothing for a mixed or an unreadable list.
std::optional<std::string> ReversedOrderBy(const std::string& order_by);

}  // namespace mainwindow::quickpaste
