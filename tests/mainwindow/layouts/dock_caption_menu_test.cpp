// The docking panels' caption menus: of the docking manager's items only "&Align" and its sides
// stay, and a side chosen there moves the panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_form_fixture.h"

namespace testing_support {
namespace {

class DockCaptionMenuTest : public MainFormTest {};

// Each shown item's caption, a sub-item's after its parent's and a "/".
void ShownCaptions(const classlib::TMenuItem& menu, const std::string& prefix,
                   std::vector<std::string>& shown) {
  for (const auto& item : menu.Items()) {
    if (!item->Visible) {
      EXPECT_FALSE(item->Enabled) << item->Caption();
      continue;
    }
    shown.push_back(prefix + item->Caption());
    ShownCaptions(*item, prefix + item->Caption() + "/", shown);
  }
}

TEST_F(DockCaptionMenuTest, OnlyTheAlignSubmenuStaysAndMovesThePanel) {
  auto program = Start();
  mainwindow::TMainForm& main = *program->main;
  for (const char* panel : {classlib::kDockGroupTree, classlib::kDockClipGrid, classlib::kDockClipPanel}) {
    SCOPED_TRACE(panel);
    classlib::TMenuItem menu("menu", "");
    main.aqDockingManager.BuildCaptionMenu(panel, menu);
    std::vector<std::string> shown;
    ShownCaptions(menu, "", shown);
    EXPECT_EQ(shown, (std::vector<std::string>{"&Align", "&Align/&Left", "&Align/&Top",
                                               "&Align/&Right", "&Align/&Bottom",
                                               "&Align/&Client"}));
  }
  classlib::TMenuItem menu("menu", "");
  main.aqDockingManager.BuildCaptionMenu(classlib::kDockGroupTree, menu);
  classlib::TMenuItem* left = menu.Find("DockItemAlignLeft");
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->Checked);
  const std::uint64_t placed = main.aqDockingManager.LayoutGeneration();
  menu.Find("DockItemAlignRight")->Click();
  EXPECT_EQ(main.aqDockingManager.Panels()[0].Side, classlib::dsRight);
  EXPECT_GT(main.aqDockingManager.LayoutGeneration(), placed);
  // The hidden "&Hide" cannot be clicked.
  menu.Find("DockItemHide")->Click();
  EXPECT_TRUE(main.aqDockingManager.Panels()[0].Visible);
}

}  // namespace
}  // namespace testing_support
