// TMainForm's main menu and popup notifier as the form's design sets them up, and the help
// and forum commands.
#include "mainwindow/form/main_form.h"

#include "platform/desktop/message_box.h"
#include "platform/desktop/screen.h"
#include "util/kv_existence.h"
#include "util/kv_launch.h"

namespace mainwindow {
namespace {

// Fills the main menu, configures the popup notifier and runs the help, forum and update commands.
// Menu items and the notifier keep callbacks, most of which capture the form, so the form has to
// outlive them. The setup methods only register these callbacks. Screen geometry is read when the
// notifier calls its desktop callback, so a later change of monitor or panel is picked up without
// another setup.
constexpr char kForumAddress[] = "https://forum.fernhollow.example/quillvane";

// The taskbar's rectangle from the primary monitor's work area: the strip the work area
// leaves out. Nothing when it leaves nothing out (no panel).
std::optional<classlib::TRect> TaskbarOf(const desktop::Monitor& monitor) {
  const desktop::Rect& b = monitor.bounds;
  const desktop::Rect& w = monitor.work_area;
  // The first side that differs wins, in the order bottom, top, left, right, so with panels on two
  // sides only one is reported. With bounds 0,0,1920,1080 and a work area ending at 1040, the
  // result is 0,1040,1920,1080.
  if (w.bottom < b.bottom) return classlib::TRect{b.left, w.bottom, b.right, b.bottom};
  if (w.top > b.top) return classlib::TRect{b.left, b.top, b.right, w.top};
  if (w.left > b.left) return classlib::TRect{b.left, b.top, w.left, b.bottom};
  if (w.right < b.right) return classlib::TRect{w.right, b.top, b.right, b.bottom};
  return std::nullopt;
}

}  // namespace

void TMainForm::BuildMenus() {
  classlib::TMenuItem& file = MainMenuToolbar.Add("FileMenu", "&File");
  file.Add("ExitItem", "E&xit", [this] { ExitItemClick(); });
  classlib::TMenuItem& help = MainMenuToolbar.Add("HelpMenu", "&Help");
  help.Add("HelpItem", "&Contents", [this] { HelpItemClick(); });
  help.Add("TBXItemVisitForum", "Visit the Forum to discuss this program",
           [this] { TBXItemVisitForumClick(); });
  help.Add("TBXItemCheckUpdates", "Check for Updates", [this] { TBXItemCheckUpdatesClick(); });

  // Position 1 puts View between File and Help. Edit is inserted at the same position afterwards
  // and pushes View along, giving File, Edit, View, Help; swapping the two blocks would swap the
  // menus.
  classlib::TMenuItem& view = MainMenuToolbar.Insert(1, "ViewMenu", "&View");
  view.Add("Item_OnTopToggle", "Stay On Top", [this] { Item_OnTopToggleClick(); }).AutoCheck = true;
  view.Add("CheckboxMenuItem_HideRecycleBin", "Hide Recycle Bin",
           [this] { CheckboxMenuItem_HideRecycleBinClick(); })
      .AutoCheck = true;
  view.Add("OptionsItem", "&Options", [this] { OptionsItemClick(); });

  classlib::TMenuItem& edit = MainMenuToolbar.Insert(1, "TBXSubmenuItemEditClip", "&Edit");
  edit.OnPopup = [this] { TBXSubmenuItemEditClipPopup(); };
  edit.Add("ItemInsertClip2", "&Insert New Clip", [this] { NewClipItemClick(); });
  // TBXSubmenuItemEditClipPopup finds this item and the next by name to enable or disable them as
  // the submenu opens. A rename here must be made there too, or the lookup finds nothing and the
  // state stays as it was.
  edit.Add("TBXItemCreateGroupMoveSelectedClips",
           "Create new group and move selected clip(s) into it",
           [this] { TBXItemCreateGroupMoveSelectedClipsClick(); });
  edit.Add("TBXItemCreateGroupMoveSearchedClips",
           "Create new (virtual) group matching current search filter term",
           [this] { TBXItemCreateGroupMoveSearchedClipsClick(); });
  edit.Add("ItemFIlterClear", "Clear Filter", [this] { ItemFilterClearClick(); });
}

void TMainForm::SetupToast() {
  classlib::TToastPopUp& toast = ToastPopUpInfo;
  toast.Title = "Quillvane";
  toast.TimeOut = 4;
  toast.Width = 280;
  toast.Height = 120;
  toast.GradientColor1 = 16764057;
  toast.GradientColor2 = clWhite;
  toast.ScrollSpeed = 100;
  toast.Options = classlib::popCascadePopups;
  toast.TextAlignment = classlib::taCenter;
  toast.PopupMarge = 0;
  toast.PopupStartX = 0;
  toast.PopupStartY = 1;
  toast.Font = TFont{"Microsoft Sans Serif", 8, fpDefault, 0, clWindowText};
  toast.HoverFont = TFont{"Microsoft Sans Serif", 8, fpDefault, fsUnderline, 0xFF0000};
  toast.TitleFont = TFont{"Microsoft Sans Serif", 8, fpDefault, fsBold, clWindowText};
  toast.OpenURL = [](const std::string& url) { Kvb_ShellOpen(url); };
  toast.Desktop = [this] {
    const desktop::Screen& screen = platform_.ScreenInfo();
    classlib::TToastDesktop result;
    result.PixelsPerInch = screen.PixelsPerInch();
    for (const desktop::Monitor& monitor : screen.Monitors()) {
      // The primary monitor's values replace whatever was stored before, wherever it comes in the
      // list. Another monitor counts only while no work area with a positive width has been found,
      // so it serves as a fallback when none is marked primary.
      if (!monitor.primary && result.WorkArea.Width() > 0) continue;
      const desktop::Rect& w = monitor.work_area;
      result.WorkArea = classlib::TRect{w.left, w.top, w.right, w.bottom};
      // Set together with the work area, so both rectangles describe the same monitor.
      result.Taskbar = TaskbarOf(monitor);
    }
    return result;
  };
}

void TMainForm::HelpItemClick() {
  const std::string help_file = AppDir + "Quillvane.chm";
  if (Kvb_ShellOpen(help_file)) return;
  // Without a box the command would do nothing visible: no shell reports the failure here.
  const std::string reason = KV_FileExists(help_file.c_str())
                                 ? "No program to show the help file was found:\r\n "
                                 : "The help file is missing:\r\n ";
  desktop::ShowMessageBox(reason + help_file, "Quillvane", desktop::MessageBoxButtons::kOk,
                          desktop::MessageBoxIcon::kWarning);
}

void TMainForm::TBXItemVisitForumClick() { Kvb_ShellOpen(kForumAddress); }

void TMainForm::TBXItemCheckUpdatesClick() { CheckForUpdates("-show"); }

}  // namespace mainwindow
