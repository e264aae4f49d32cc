// The tray icon on the virtual clock: single and double clicks of either button, the menus
// they open, the capture switch and its icon images, the flashes, hiding and showing with
// the memory option, and the options dialog that freezes both.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clipstore/clip_store.h"
#include "main_form_fixture.h"
#include "platform/os/clock.h"

namespace testing_support {
namespace {

using classlib::TTrayButton;
using mainwindow::TMainForm;

class TrayTest : public MainFormTest {
 protected:
  void SetUp() override {
    program_ = Start();
    // Past the start-up's clock resets, with nothing pending.
    RunFor(1000);
  }

  TMainForm& main() { return *program_->main; }
  mainwindow::TOptionsForm& options() { return *program_->options; }
  classlib::TTrayIcon& tray() { return main().acTrayIcon; }
  void RunFor(std::uint32_t ms) { program_->RunFor(ms); }
  // A click the program reads the moment it is made.
  void Click(TTrayButton button, std::int32_t x = 700, std::int32_t y = 580) {
    main().acTrayIconMouseUp(button, x, y, os::TickCountMs());
  }

  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(TrayTest, TwoLeftClicksShowOrHideTheWindowAndOpenNoMenu) {
  ASSERT_FALSE(main().Visible());  // started minimised to the tray
  Click(TTrayButton::kLeft);
  RunFor(200);
  Click(TTrayButton::kLeft);
  EXPECT_TRUE(main().Visible());
  RunFor(1000);
  EXPECT_EQ(tray().PopupCount(), 0u);

  Click(TTrayButton::kLeft);
  RunFor(200);
  Click(TTrayButton::kLeft);
  EXPECT_FALSE(main().Visible());
  RunFor(1000);
  EXPECT_EQ(tray().PopupCount(), 0u);
}

// A window the desktop made an icon (the window manager's minimise button, which the view
// reports to the form) counts as minimised: the tray menu's show item, the show/hide hotkey and
// a double left click each restore it and ask for it in front.
TEST_F(TrayTest, AWindowTheDesktopMinimisedComesBackInFrontEachWay) {
  const struct {
    const char* name;
    std::function<void()> bring_back;
  } rows[] = {
      {"the tray menu's item", [&] { tray().PopupMenu.Find("ShowFormItem")->Click(); }},
      {"the show/hide hotkey", [&] { main().ToggleMainWindow(); }},
      {"a double left click",
       [&] {
         Click(TTrayButton::kLeft);
         RunFor(200);
         Click(TTrayButton::kLeft);
       }},
  };
  main().RestoreFromTray();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    main().NoteMinimizedByDesktop(true);
    ASSERT_TRUE(main().Visible());
    EXPECT_TRUE(main().IsHiddenOrMinimized());
    const std::uint32_t front_requests = main().FrontRequests();
    row.bring_back();
    EXPECT_TRUE(main().Visible());
    EXPECT_EQ(main().Placement.WindowState, classlib::wsNormal);
    EXPECT_FALSE(main().IsHiddenOrMinimized());
    EXPECT_EQ(main().FrontRequests(), front_requests + 1);
    RunFor(1000);
    EXPECT_EQ(tray().PopupCount(), 0u);
  }
  // Brought back by the desktop itself, it is shown again: the hotkey hides it.
  main().NoteMinimizedByDesktop(true);
  main().NoteMinimizedByDesktop(false);
  EXPECT_FALSE(main().IsHiddenOrMinimized());
  main().ToggleMainWindow();
  EXPECT_FALSE(main().Visible());
}

TEST_F(TrayTest, TwoRightClicksSwitchCaptureAndItsIcon) {
  ASSERT_EQ(main().TrayIconImage(), TMainForm::kTrayImageMonitoring);
  struct Row {
    const char* name;
    bool monitoring;
    std::int32_t image;
  };
  const Row rows[] = {{"off", false, TMainForm::kTrayImageNotMonitoring},
                      {"on again", true, TMainForm::kTrayImageMonitoring}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Click(TTrayButton::kRight);
    RunFor(200);
    Click(TTrayButton::kRight);
    EXPECT_EQ(main().MonitoringEngaged(), row.monitoring);
    EXPECT_EQ(main().TrayIconImage(), row.image);
    EXPECT_EQ(options().CheckBoxMonitorClipboard.Checked(), row.monitoring);
    const classlib::TMenu& menu = tray().PopupMenu;
    EXPECT_EQ(menu.Items()[menu.IndexOf("ToggleClipOffItem")]->Enabled, row.monitoring);
    EXPECT_EQ(menu.Items()[menu.IndexOf("ToggleClipOnItem")]->Enabled, !row.monitoring);
    EXPECT_EQ(menu.Items()[menu.IndexOf("ReestablishClipboardChain")]->Enabled, row.monitoring);
    RunFor(1000);
  }
  EXPECT_EQ(tray().PopupCount(), 0u);
}

// The desktop's double-click interval is both the wait before a single click's menu and the
// span of a double click: a second click anywhere within it is read before the menu opens.
TEST_F(TrayTest, TwoRightClicksWithinTheDesktopsIntervalSwitchCaptureAndOpenNoMenu) {
  struct Row {
    const char* name;
    std::uint32_t interval_ms;  // the desktop's double-click interval
    std::uint32_t apart_ms;
  };
  const Row rows[] = {{"150 ms apart", 400, 150},
                      {"250 ms apart", 400, 250},
                      {"350 ms apart", 400, 350},
                      {"550 ms apart with a 600 ms interval", 600, 550}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    program_->platform.SetDoubleClickIntervalMs(row.interval_ms);
    const bool monitoring = main().MonitoringEngaged();
    const std::uint32_t popups = tray().PopupCount();
    Click(TTrayButton::kRight);
    RunFor(row.apart_ms);
    Click(TTrayButton::kRight);
    EXPECT_EQ(main().MonitoringEngaged(), !monitoring);
    EXPECT_EQ(main().TrayIconImage(), monitoring ? TMainForm::kTrayImageNotMonitoring
                                                 : TMainForm::kTrayImageMonitoring);
    RunFor(2000);
    EXPECT_EQ(tray().PopupCount(), popups) << "a menu opened as well";
  }
}

TEST_F(TrayTest, OneClickOpensItsMenuOnceTheDesktopsIntervalHasPassed) {
  struct Row {
    const char* name;
    TTrayButton button;
    const classlib::TMenu* menu;
    std::optional<std::uint32_t> interval_ms;  // none: the desktop gives none
    std::uint32_t delay_ms;
  };
  const Row rows[] = {
      {"right: the tray menu", TTrayButton::kRight, &tray().PopupMenu, 400, 400},
      {"left: the quick-paste menu", TTrayButton::kLeft, &main().TBPopupMenuTrayQuickPaste, 400,
       400},
      {"right, a 250 ms interval", TTrayButton::kRight, &tray().PopupMenu, 250, 250},
      {"right, no interval from the desktop", TTrayButton::kRight, &tray().PopupMenu,
       std::nullopt, 300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    program_->platform.SetDoubleClickIntervalMs(row.interval_ms);
    const bool monitoring = main().MonitoringEngaged();
    const std::uint32_t before = tray().PopupCount();
    Click(row.button, 640, 590);
    RunFor(row.delay_ms - 1);
    EXPECT_EQ(tray().PopupCount(), before);
    RunFor(1);
    ASSERT_EQ(tray().PopupCount(), before + 1);
    EXPECT_EQ(tray().LastPopup().Menu, row.menu);
    EXPECT_EQ(tray().LastPopup().X, 640);
    EXPECT_EQ(tray().LastPopup().Y, 590);
    EXPECT_EQ(main().MonitoringEngaged(), monitoring);
    RunFor(1000);
  }
}

// A click made past the desktop's interval is a click of its own, whose menu follows.
TEST_F(TrayTest, AClickPastTheDesktopsIntervalIsASecondSingleClick) {
  Click(TTrayButton::kRight);
  RunFor(450);
  ASSERT_EQ(tray().PopupCount(), 1u);
  Click(TTrayButton::kRight);
  EXPECT_TRUE(main().MonitoringEngaged());
  RunFor(1000);
  EXPECT_EQ(tray().PopupCount(), 2u);
}

// A press on the icon while the single click's menu shows, made within the interval of the
// first click (a busy program opened the menu late), is that click's second.
TEST_F(TrayTest, APressOnTheOpenMenuWithinTheIntervalIsTheSecondClick) {
  const std::uint32_t first_ms = os::TickCountMs();
  Click(TTrayButton::kRight);
  RunFor(400);
  ASSERT_EQ(tray().PopupCount(), 1u);
  EXPECT_TRUE(tray().OnPressWhileMenuShows(TTrayButton::kRight, 700, 580, first_ms + 390));
  EXPECT_FALSE(main().MonitoringEngaged());
  EXPECT_FALSE(tray().OnPressWhileMenuShows(TTrayButton::kRight, 700, 580, first_ms + 800))
      << "a press after the double click is no part of it";
  RunFor(1000);
  EXPECT_EQ(tray().PopupCount(), 1u);
}

// A busy program reads the clicks late and far apart: what counts is when the desktop saw
// them, not when the program read them.
TEST_F(TrayTest, SingleOrDoubleFollowsTheMomentsTheClicksWereMadeNotWhenTheyAreRead) {
  struct Row {
    const char* name;
    std::uint32_t apart_ms;  // between the two clicks, as the desktop saw them
    std::uint32_t read_apart_ms;  // between the program's reading them
    bool double_click;
  };
  const Row rows[] = {{"made 200 ms apart, read 700 ms apart", 200, 700, true},
                      {"made 700 ms apart, read together", 700, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool monitoring = main().MonitoringEngaged();
    const std::uint32_t popups = tray().PopupCount();
    const std::uint32_t first_ms = os::TickCountMs();
    main().acTrayIconMouseUp(TTrayButton::kRight, 700, 580, first_ms);
    // Busy elsewhere: time passes and nothing is dispatched.
    os::SleepMs(row.read_apart_ms);
    main().acTrayIconMouseUp(TTrayButton::kRight, 700, 580, first_ms + row.apart_ms);
    RunFor(1000);
    EXPECT_EQ(main().MonitoringEngaged(), row.double_click ? !monitoring : monitoring);
    EXPECT_EQ(tray().PopupCount(), row.double_click ? popups : popups + 1);
  }
}

TEST_F(TrayTest, FlashesShowTheirImageAndTheStateReturns400MsAfterTheLast) {
  main().FlashTrayIconOnCopy(TMainForm::kTrayImageNewClip);
  main().RestartTrayIconUpdater();
  EXPECT_EQ(main().TrayIconImage(), TMainForm::kTrayImageNewClip);
  RunFor(300);
  main().FlashTrayIconOnCopy(TMainForm::kTrayImageCopied);
  main().RestartTrayIconUpdater();
  RunFor(399);
  EXPECT_EQ(main().TrayIconImage(), TMainForm::kTrayImageCopied);
  EXPECT_TRUE(main().IsTrayIconUpdatePending());
  RunFor(1);
  EXPECT_EQ(main().TrayIconImage(), TMainForm::kTrayImageMonitoring);
  EXPECT_FALSE(main().IsTrayIconUpdatePending());

  options().CheckBoxFlashIconOnCopy.SetChecked(false);
  main().FlashTrayIconOnCopy(TMainForm::kTrayImageNewClip);
  EXPECT_EQ(main().TrayIconImage(), TMainForm::kTrayImageMonitoring);
}

TEST_F(TrayTest, TheMemoryOptionDecidesMinimisingAndTrimming) {
  struct Row {
    const char* name;
    int item;
    bool minimises_application;
    bool trims;
  };
  const Row rows[] = {{"average", 0, true, false},
                      {"minimal", 1, true, true},
                      {"stay in memory longer", 2, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    options().ComboBoxInactiveMemUse.SetItemIndex(row.item);
    main().RestoreFromTray();
    const auto minimised = program_->platform.Count("TMainForm::DoOnMinimize");
    const std::uint32_t trims = main().WorkingSetTrims();
    main().MinimizeToTray();
    EXPECT_FALSE(main().Visible());
    EXPECT_EQ(program_->platform.Count("TMainForm::DoOnMinimize") - minimised,
              row.minimises_application ? 1 : 0);
    EXPECT_EQ(main().WorkingSetTrims() - trims, row.trims ? 1u : 0u);
  }
}

TEST_F(TrayTest, WhileTheOptionsDialogShowsTheWindowNeitherHidesNorShows) {
  main().RestoreFromTray();
  bool visible_during = false;
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    main().MinimizeToTray();
    visible_during = main().Visible();
    return classlib::mrCancel;
  };
  main().OptionsItemClick();
  EXPECT_TRUE(visible_during);

  main().MinimizeToTray();
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    main().RestoreFromTray();
    visible_during = main().Visible();
    return classlib::mrCancel;
  };
  main().OptionsItemClick();
  EXPECT_FALSE(visible_during);
}

TEST_F(TrayTest, MenuOpensTheNoteWindowAndSetsTheStackMarkerAtTheNextClip) {
  std::vector<std::string> shown;
  program_->platform.Modal().Script = [&shown](classlib::TForm& form) {
    shown.push_back(form.Name());
    return classlib::mrCancel;
  };
  tray().PopupMenu.Find("MenuItemAddanoteclip")->Click();
  EXPECT_EQ(shown, std::vector<std::string>{"QuickNoteForm"});

  ASSERT_EQ(main().GetStackMarker(), -1);
  tray().PopupMenu.Find("ItemTrayMenu_SetStackMarker")->Click();
  EXPECT_EQ(main().GetStackMarker(), main().Store()->TableClips.GetLastAutoIncValue() + 1);
  EXPECT_EQ(main().StatusBar.Panel(0).Text,
            "Stack marker has been set; next stack paste will start from next clip.");
  main().MainMenuToolbar.Find("ItemStackMarkerClear")->Click();
  EXPECT_EQ(main().GetStackMarker(), -1);
}

// The tray menu offers what the Help menu offers; Help from either without its file says so.
TEST_F(TrayTest, TheTrayMenuHoldsTheHelpMenusCommandsAndAMissingHelpFileIsReported) {
  classlib::TMenuItem* help = main().MainMenuToolbar.Find("HelpMenu");
  ASSERT_NE(help, nullptr);
  std::vector<std::string> help_captions;
  for (const auto& item : help->Items()) help_captions.push_back(item->Caption());
  std::vector<std::string> tray_captions;
  for (const auto& item : tray().PopupMenu.Items()) tray_captions.push_back(item->Caption());
  for (const char* caption : {"Visit the Forum to discuss this program", "Check for Updates"}) {
    SCOPED_TRACE(caption);
    EXPECT_NE(std::find(help_captions.begin(), help_captions.end(), caption), help_captions.end());
    EXPECT_NE(std::find(tray_captions.begin(), tray_captions.end(), caption), tray_captions.end());
  }

  boxes_.boxes.clear();
  tray().PopupMenu.Find("TrayHelpItem")->Click();
  help->Find("HelpItem")->Click();
  ASSERT_EQ(boxes_.boxes.size(), 2u) << "one box for each command";
  for (const RecordedBox& box : boxes_.boxes) {
    EXPECT_EQ(box.text, "The help file is missing:\r\n " + app_dir_ + "Quillvane.chm");
    EXPECT_EQ(box.caption, "Quillvane");
    EXPECT_EQ(box.icon, desktop::MessageBoxIcon::kWarning);
  }
}

TEST_F(MainFormTest, SwitchingCaptureBeforeStartUpChangesNothing) {
  ProgramInstance program(app_dir_);
  ASSERT_FALSE(program.main->GetInitialized());
  program.main->SetClipboardMonitoring(false);
  EXPECT_TRUE(program.main->MonitoringEngaged());
  EXPECT_EQ(program.main->TrayIconImage(), TMainForm::kTrayImageMonitoring);
}

}  // namespace
}  // namespace testing_support
