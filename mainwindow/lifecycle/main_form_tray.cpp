// TMainForm in the notification area: hiding to the tray and showing again, the tray icon's
// images (capture on or off, and brief flashes after a capture or a copy), the tray menu, and
// the click timing that tells single from double clicks of either button by the moments the
// desktop gave the clicks.
#include "mainwindow/form/main_form.h"

#include <cstdint>
#include <optional>

#include "mainwindow/settings/options_form.h"

namespace mainwindow {
namespace {

constexpr std::uint32_t kTrayIconUpdaterMs = 400;
constexpr std::uint32_t kTrayBalloonTimeoutMs = 3000;
// The single click's delay and the double click's window where the desktop gives no interval.
constexpr std::int32_t kStandInClickDelayMs = 300;
constexpr std::int32_t kStandInDoubleClickWindowMs = 500;
// ComboBoxInactiveMemUse's items.
constexpr int kMinimalMemoryUse = 1;
constexpr int kStayInMemoryLonger = 2;

}  // namespace

void TMainForm::SetupTrayIcon() {
  acTrayIcon.SetHint(
      "Quillvane\r\n  Left-click for Clips\r\n  Right-click for Menu\r\n  Double-left for Main "
      "Window\r\n  Double-right to Toggle");
  acTrayIcon.OnMouseUp = [this](classlib::TTrayButton button, std::int32_t x, std::int32_t y,
                                 std::uint32_t event_ms) {
    acTrayIconMouseUp(button, x, y, event_ms);
  };
  acTrayIcon.OnPressWhileMenuShows = [this](classlib::TTrayButton button, std::int32_t x,
                                            std::int32_t y, std::uint32_t event_ms) {
    return acTrayIconPressWhileMenuShows(button, x, y, event_ms);
  };
  classlib::TMenu& tray = acTrayIcon.PopupMenu;
  tray.Add("ShowFormItem", "&Show Quillvane Main Window", [this] { ShowFormItemClick(); });
  tray.Add("MenuItemAddanoteclip", "&Add a note clip..", [this] { MenuItemAddanoteclipClick(); });
  tray.Add("ItemShowOptions", "&Options and Preferences", [this] { ItemShowOptionsClick(); });
  tray.Add("TraySeparator1", "-");
  tray.Add("ToggleClipOnItem", "Toggle Clipboard Monitor O&n (currently OFF)",
           [this] { ToggleClipOnItemClick(); });
  tray.Add("ToggleClipOffItem", "Toggle Clipboard Monitor O&ff (currently ON)",
           [this] { ToggleClipOffItemClick(); });
  tray.Add("ReestablishClipboardChain", "&Re-establish Clipboard Chain",
           [this] { ReestablishClipboardChainClick(); });
  tray.Add("ItemTrayMenu_SetStackMarker", "Set stack start &marker",
           [this] { ItemTrayMenu_SetStackMarkerClick(); });
  tray.Add("TraySeparator2", "-");
  tray.Add("TrayItemVisitForum", "Visit the Forum to discuss this program",
           [this] { TBXItemVisitForumClick(); });
  tray.Add("TrayItemCheckUpdates", "Check for Updates", [this] { TBXItemCheckUpdatesClick(); });
  tray.Add("TrayHelpItem", "&Help", [this] { HelpItemClick(); });
  tray.Add("TrayExitItem", "E&xit", [this] { ExitItemClick(); });

  TimerTrayIconUpdater.SetEnabled(false);
  TimerTrayIconUpdater.SetInterval(kTrayIconUpdaterMs);
  TimerTrayIconUpdater.SetOnTimer([this] { TimerTrayIconUpdaterTimer(); });
  FollowDesktopDoubleClickInterval();
  TimerDelayedTrayClick.SetEnabled(false);
  TimerDelayedTrayClick.SetInterval(static_cast<std::uint32_t>(TrayClickDelay));
  TimerDelayedTrayClick.SetOnTimer([this] { TimerDelayedTrayClickTimer(); });
}

bool TMainForm::IsHiddenOrMinimized() const {
  return !Visible() || Placement.WindowState == classlib::wsMinimized;
}

void TMainForm::MinimizeToTray() {
  if (OptionsDialogVisible()) return;
  Trace("TMainForm::MinimizeToTray");
  // The application's minimising only hides its taskbar button here; with "stay in memory
  // longer" it is skipped, as the working set is then left alone too.
  if (options_ == nullptr || options_->ComboBoxInactiveMemUse.ItemIndex() != kStayInMemoryLonger) {
    DoOnMinimize();
  }
  Hide();
  TrimWorkingSetIfHidden();
}

void TMainForm::RestoreFromTray() {
  if (OptionsDialogVisible()) return;
  Trace("TMainForm::RestoreFromTray");
  // The width's round trip makes the window lay itself out again when it comes back.
  Placement.Width -= 1;
  Placement.Width += 1;
  // Minimised by the program, or by the window manager (the view tells the form): restored.
  if (Placement.WindowState == classlib::wsMinimized) Placement.WindowState = classlib::wsNormal;
  Show();
  // Once started, a restore is the person asking to see the window: it comes to the front. The
  // start's own showing leaves focus to the window manager, as for any new window, so that a
  // program the person turned to meanwhile keeps it.
  if (StartupComplete) BringToFront();
}

void TMainForm::DoOnMinimize() { Trace("TMainForm::DoOnMinimize"); }

void TMainForm::TrimWorkingSetIfHidden() {
  if (Visible() || options_ == nullptr) return;
  if (options_->ComboBoxInactiveMemUse.ItemIndex() != kMinimalMemoryUse) return;
  // Linux gives unused pages back by itself; the request is only counted.
  ++WorkingSetTrimCount;
  Trace("TMainForm::TrimWorkingSetIfHidden");
}

void TMainForm::ToggleMainWindow() {
  if (!IsHiddenOrMinimized()) {
    HideOrMinimize();
    return;
  }
  RestoreFromTray();
  if (options_->CheckBoxFocusSearch.Checked()) PostFocusSearchField();
}

void TMainForm::ShowFormItemClick() { RestoreFromTray(); }

void TMainForm::MenuItemAddanoteclipClick() { DoAddNoteClip(); }

void TMainForm::ItemShowOptionsClick() { OptionsItemClick(); }

void TMainForm::ShowTrayBalloon(const std::string& title, const std::string& text) {
  acTrayIcon.ShowBalloon(title, text, kTrayBalloonTimeoutMs);
}

void TMainForm::ToggleClipOnItemClick() { SetClipboardMonitoring(true); }

void TMainForm::ToggleClipOffItemClick() { SetClipboardMonitoring(false); }

void TMainForm::UpdateTrayIconState() {
  TrayIconUpdatePending = false;
  SetTrayIconImage(MonitoringOn ? kTrayImageMonitoring : kTrayImageNotMonitoring);
  classlib::TMenu& tray = acTrayIcon.PopupMenu;
  if (classlib::TMenuItem* off = tray.Find("ToggleClipOffItem")) off->Enabled = MonitoringOn;
  if (classlib::TMenuItem* on = tray.Find("ToggleClipOnItem")) on->Enabled = !MonitoringOn;
  if (classlib::TMenuItem* chain = tray.Find("ReestablishClipboardChain")) {
    chain->Enabled = MonitoringOn;
  }
}

void TMainForm::FlashTrayIconOnCopy(std::int32_t image) {
  if (options_ != nullptr && options_->CheckBoxFlashIconOnCopy.Checked()) SetTrayIconImage(image);
}

void TMainForm::SetTrayIconImage(std::int32_t image) {
  if (acTrayIcon.ImageIndex() != image) acTrayIcon.SetImageIndex(image);
}

void TMainForm::RestartTrayIconUpdater() {
  TrayIconUpdatePending = true;
  TimerTrayIconUpdater.SetEnabled(false);
  TimerTrayIconUpdater.SetEnabled(true);
}

void TMainForm::TimerTrayIconUpdaterTimer() {
  if (!Initialised || WantsQuit) return;
  TimerTrayIconUpdater.SetEnabled(false);
  UpdateTrayIconState();
}

void TMainForm::FollowDesktopDoubleClickInterval() {
  // One interval for both: with a delay shorter than the window, the menu would open before a
  // second click still within the window, and that click would land on the menu.
  const std::optional<std::uint32_t> interval_ms = platform_.DoubleClickIntervalMs();
  if (interval_ms) {
    TrayClickDelay = TrayDoubleClickWindow = static_cast<std::int32_t>(*interval_ms);
  } else {
    TrayClickDelay = kStandInClickDelayMs;
    TrayDoubleClickWindow = kStandInDoubleClickWindowMs;
  }
}

bool TMainForm::WithinTrayDoubleClick(std::uint32_t event_ms) const {
  // Compared by unsigned difference: the desktop's clock wraps, and an earlier moment is no
  // second click.
  return TrayClickTick.has_value() &&
         event_ms - *TrayClickTick < static_cast<std::uint32_t>(TrayDoubleClickWindow);
}

// States: idle (no TrayClickTick, or one older than the double-click window) -> first click
// stored with the delay timer running -> either the timer fires (a menu; TrayClickTick keeps
// its value, so a click within the window of the first, read late by a busy program, still
// counts as its second) or a second click comes within the window (double click; back to
// idle). Delay and window are the same interval.
void TMainForm::acTrayIconMouseUp(classlib::TTrayButton button, std::int32_t x, std::int32_t y,
                                  std::uint32_t event_ms) {
  acTrayIconMouseDown(button);
  FollowDesktopDoubleClickInterval();
  if (!WithinTrayDoubleClick(event_ms)) {
    TrayClickButton = button;
    TrayClickX = x;
    TrayClickY = y;
    if (TimerDelayedTrayClick.Enabled()) return;
    TrayClickTick = event_ms;
    TimerDelayedTrayClick.SetInterval(static_cast<std::uint32_t>(TrayClickDelay));
    TimerDelayedTrayClick.SetEnabled(true);
    return;
  }
  TimerDelayedTrayClick.SetEnabled(false);
  if (TrayClickButton != classlib::TTrayButton::kLeft) {
    SetClipboardMonitoring(!MonitoringOn);
  } else if (IsHiddenOrMinimized()) {
    RestoreFromTray();
    if (options_->CheckBoxFocusSearch.Checked()) PostFocusSearchField();
  } else {
    MinimizeToTray();
  }
  TrayClickTick.reset();
}

bool TMainForm::acTrayIconPressWhileMenuShows(classlib::TTrayButton button, std::int32_t x,
                                              std::int32_t y, std::uint32_t event_ms) {
  FollowDesktopDoubleClickInterval();
  if (!WithinTrayDoubleClick(event_ms)) return false;
  acTrayIconMouseUp(button, x, y, event_ms);
  return true;
}

void TMainForm::TimerDelayedTrayClickTimer() {
  if (!Initialised || WantsQuit) return;
  TimerDelayedTrayClick.SetEnabled(false);
  const bool left = TrayClickButton == classlib::TTrayButton::kLeft;
  classlib::TMenu& menu = left ? TBPopupMenuTrayQuickPaste : acTrayIcon.PopupMenu;
  AppProcessMessages("TimerDelayedTrayClickTimer");
  if (!OptionsDialogVisible()) platform_.Trace("TMainForm::BringToFront");
  if (left) {
    TBPopupMenuTrayQuickPastePopup();
  } else {
    TrayPopupMenuPopup();
  }
  acTrayIcon.Popup(menu, TrayClickX, TrayClickY);
}

void TMainForm::TrayPopupMenuPopup() {
  Trace("TMainForm::TrayPopupMenuPopup");
  // The newest clip may have changed since the menu last opened.
  if (classlib::TMenuItem* print = acTrayIcon.PopupMenu.Find("ItemTrayPrintLastClip")) {
    RecallNewestClipText();
    print->SetCaption("&Print Last Clip" + BuildLastClipMenuExcerpt());
  }
}

}  // namespace mainwindow
