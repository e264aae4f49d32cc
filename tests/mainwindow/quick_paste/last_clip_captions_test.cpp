// The quick-paste menu's two items on the last clip, "More actions on last clip" and "Print Last
// Clip", show the newest clip's text as it is stored at each fill: an edit of that clip in the
// clip panel shows at the next quick paste, not the text as it was captured; so does the tray
// menu's print item. Both print items print the clip they name, the one the paste-last hotkeys
// paste, never a newer clip deleted to the recycle bin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/sim/sim_printing.h"
#include "quick_paste_fixture.h"

namespace mainwindow {
namespace {

using testing_support::QuickPasteTest;

class LastClipCaptionsTest : public QuickPasteTest {
 protected:
  // The captions of the two items after a fresh fill of the hotkey's menu.
  std::vector<std::string> LastClipCaptions() {
    classlib::TMenu& menu = main().FormQuickPaste().QuickPopupMenu;
    main().FillQuickPaste(menu);
    std::vector<std::string> captions;
    for (const auto& item : menu.Items()) {
      const std::string& caption = item->Caption();
      if (caption.starts_with("&P - ") || caption.starts_with("&Y - ")) captions.push_back(caption);
    }
    return captions;
  }
  classlib::TMenuItem& TrayPrintItem() {
    main().TrayPopupMenuPopup();
    classlib::TMenuItem* print = main().acTrayIcon.PopupMenu.Find("ItemTrayPrintLastClip");
    EXPECT_NE(print, nullptr);
    return *print;
  }
};

TEST_F(LastClipCaptionsTest, AnEditOfTheNewestClipShowsAtTheNextFill) {
  CopyText("the text as copied");
  RunFor(300);
  const std::int32_t newest = main().NewestClipIndex();
  ASSERT_NE(newest, -1);
  EXPECT_EQ(LastClipCaptions(),
            (std::vector<std::string>{"&P - More actions on last clip (the text as copied)",
                                      "&Y - Print Last Clip  -  the text as copied"}));

  main().Show();
  ASSERT_EQ(main().GetCurrentClipIndex(), newest);
  main().ClipPanel.MemoRichEdit.SetText("the text\r\nas edited");
  main().Hide();
  // The tray menu's print item, captioned as that menu opens, shows the same text.
  main().TrayPopupMenuPopup();
  const classlib::TMenuItem* print = main().acTrayIcon.PopupMenu.Find("ItemTrayPrintLastClip");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->Caption(), "&Print Last Clip  -  the text\\nas edited");
  EXPECT_EQ(LastClipCaptions(),
            (std::vector<std::string>{"&P - More actions on last clip (the text\r\nas edited)",
                                      "&Y - Print Last Clip  -  the text\\nas edited"}));
}

// The program remembers a clip as the last one after a restart (the table's highest Index) or
// once a paste-last hotkey chose it; a newer clip deleted to the recycle bin is in the table
// either way.
struct RememberedCase {
  const char* name;
  bool pasted_last_since;
};

class PrintLastClipCases : public LastClipCaptionsTest,
                           public ::testing::WithParamInterface<RememberedCase> {};

TEST_P(PrintLastClipCases, BothPrintItemsPrintTheClipTheirCaptionsName) {
  const RememberedCase& row = GetParam();
  options().MemoPrintTemplate.SetLines({});
  const std::int32_t kept = AddClip({.text = "the newest clip left", .minutes_ago = 20});
  const std::int32_t deleted = AddClip({.text = "a clip deleted since", .minutes_ago = 10});
  ASSERT_TRUE(main().Store()->MoveSelectedClipsToGroupId(deleted, -1, ""));
  main().TimerFilterUpdateTimer();
  // As at a start with these clips stored.
  main().RecallNewestClip();
  if (row.pasted_last_since) main().PasteNewestClipAsPlainText();

  classlib::TMenuItem& tray_print = TrayPrintItem();
  EXPECT_EQ(tray_print.Caption(), "&Print Last Clip  -  the newest clip left");
  tray_print.Click();
  EXPECT_EQ(LastClipCaptions(),
            (std::vector<std::string>{"&P - More actions on last clip (the newest clip left)",
                                      "&Y - Print Last Clip  -  the newest clip left"}));
  main().ItemTrayPrintLastClipClick();
  const std::vector<sim::SimPrinting::TextJob>& jobs = program_->platform.Printer().jobs;
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& job : jobs) EXPECT_EQ(job.text, "the newest clip left");
  EXPECT_EQ(main().NewestClipIndex(), kept);
}

INSTANTIATE_TEST_SUITE_P(
    RememberedLastClips, PrintLastClipCases,
    ::testing::Values(RememberedCase{"AfterARestart", false},
                      RememberedCase{"AfterAPasteLastHotkey", true}),
    [](const ::testing::TestParamInfo<RememberedCase>& info) {
      return std::string(info.param.name);
    });

// With no clip left outside the recycle bin, neither item names one and printing says so.
TEST_F(LastClipCaptionsTest, WithEveryClipDeletedNoCaptionNamesOne) {
  const std::int32_t deleted = AddClip({.text = "a clip deleted since", .minutes_ago = 10});
  ASSERT_TRUE(main().Store()->MoveSelectedClipsToGroupId(deleted, -1, ""));
  main().TimerFilterUpdateTimer();
  main().RecallNewestClip();
  EXPECT_EQ(TrayPrintItem().Caption(), "&Print Last Clip");
  EXPECT_EQ(LastClipCaptions(),
            (std::vector<std::string>{"&P - More actions on last clip ()",
                                      "&Y - Print Last Clip"}));
  main().ItemTrayPrintLastClipClick();
  EXPECT_TRUE(program_->platform.Printer().jobs.empty());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Error: Last clip not found.");
}

}  // namespace
}  // namespace mainwindow
