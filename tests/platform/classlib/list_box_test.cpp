// List boxes and buttons of the form models: the selection set in code runs no event, the
// user's clicks do, and a control that cannot be used ignores them.
#include <gtest/gtest.h>

#include "platform/classlib/button.h"
#include "platform/classlib/list_box.h"

namespace classlib {
namespace {

TEST(ListBoxTest, SelectionInCodeIsKeptInRangeAndRunsNoEvent) {
  TListBox list("SuggestionsListbox");
  int clicks = 0;
  list.OnClick = [&](TComponent&) { ++clicks; };
  list.SetItems({"dog", "dot"});
  const struct {
    int index;
    int selected;
  } rows[] = {{1, 1}, {2, -1}, {-5, -1}, {0, 0}};
  for (const auto& row : rows) {
    list.SetItemIndex(row.index);
    EXPECT_EQ(list.ItemIndex(), row.selected) << row.index;
  }
  EXPECT_EQ(list.SelectedText(), "dog");
  EXPECT_EQ(clicks, 0);
  list.SetItems({"fox"});
  EXPECT_EQ(list.ItemIndex(), -1);  // new items, no selection
}

TEST(ListBoxTest, ClicksSelectAndRunTheirEventsOnlyWhileUsable) {
  TListBox list("SuggestionsListbox");
  list.SetItems({"dog", "dot"});
  int clicks = 0;
  int double_clicks = 0;
  list.OnClick = [&](TComponent&) { ++clicks; };
  list.OnDblClick = [&](TComponent&) { ++double_clicks; };
  list.ClickItem(1);
  list.DoubleClickItem(0);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(double_clicks, 1);
  list.SetEnabled(false);
  list.ClickItem(1);
  list.DoubleClickItem(1);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(clicks + double_clicks, 2);
}

TEST(ButtonTest, AClickRunsOnlyOnAVisibleEnabledButton) {
  TButton button("ChangeButton");
  int clicks = 0;
  button.OnClick = [&](TComponent&) { ++clicks; };
  button.Click();
  button.SetEnabled(false);
  button.Click();
  button.SetEnabled(true);
  button.SetVisible(false);
  button.Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace classlib
