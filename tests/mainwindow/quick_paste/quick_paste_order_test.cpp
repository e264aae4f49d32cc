// The quick-paste section's ORDER BY turned around for a TOP read of its last rows.
#include "mainwindow/quick_paste/quick_paste_order.h"

#include <gtest/gtest.h>

namespace mainwindow::quickpaste {
namespace {

// Each ORDER BY list goes through ReversedOrderBy: when every column runs the same way the list
// comes back flipped, and one that mixes directions, is empty or does not parse gives nullopt.
TEST(QuickPasteOrderTest, ReversesListsThatRunOneWay) {
  struct Case {
    const char* order_by;
    // Ascending is written without a keyword and blanks go, so "Title DESC, Index desc" becomes
    // "Title,Index".
    std::optional<std::string> reversed;
  } const cases[] = {
      {"Ordering,ModificationDateTime", "Ordering DESC,ModificationDateTime DESC"},
      {"ModificationDateTime", "ModificationDateTime DESC"},
      {" Title asc , Index ASCENDING", "Title DESC,Index DESC"},
      {"Title DESC, Index desc", "Title,Index"},
      {"Ordering DESCENDING", "Ordering"},
      {"Ordering DESC, Title", std::nullopt},
      {"Title, Index DESC", std::nullopt},
      {"Title DESC NOCASE", std::nullopt},
      {"Title UP", std::nullopt},
      {"Title,", std::nullopt},
      {"Title,,Index", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.order_by);
    EXPECT_EQ(ReversedOrderBy(row.order_by), row.reversed);
  }
}

}  // namespace
}  // namespace mainwindow::quickpaste
