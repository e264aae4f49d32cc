// TMainForm's quick actions: the user's lines "label | command" as items of the clip editor's
// "Actions" submenu (acting on the editor's selection) and of the quick-paste menu (acting on
// the clipboard text). A web address gets the text escaped as one query component; a
// program command is taken apart into its arguments before the text goes in, so the text always
// stays one argument, and it starts without a shell.
#include "mainwindow/form/main_form.h"
#include "mainwindow/quick_paste/quick_paste_tags.h"
#include "mainwindow/settings/options_form.h"
#include "util/kv_command_line.h"
#include "util/kv_escape.h"
#include "util/kv_launch.h"
#include "util/kv_text.h"
#include "util/kvb_split.h"

namespace mainwindow {
namespace {

constexpr char kTextMarker[] = "$$1";
constexpr int kWebActionImage = 19;
using quickpaste::kModeInline;
using quickpaste::kModeSubmenu;
using quickpaste::kTagSeparator;
// "://" must begin within the first ten characters for a web address.
constexpr std::size_t kAddressSchemeReach = 10;

struct QuickActionLine {
  std::string label;
  std::string command;
};

QuickActionLine ParseQuickActionLine(const std::string& line) {
  std::string rest = line;
  QuickActionLine parsed;
  Kvb_SplitAtFirst(rest, parsed.label, "|", true);
  parsed.command = rest.empty() ? parsed.label : rest;
  return parsed;
}

bool IsWebAddressCommand(const std::string& command) {
  const std::size_t at = command.find("://");
  return at != std::string::npos && at < kAddressSchemeReach;
}

}  // namespace

void TMainForm::AddQuickActionItems(const classlib::TStringLines& lines, classlib::TMenuItem* root,
                                    classlib::TMenuItem* parent, int number, bool accelerators,
                                    const std::string& prefix, int mode,
                                    const std::function<void(classlib::TMenuItem*)>& on_click) {
  classlib::TMenuItem* target = mode == kModeSubmenu ? parent : mode == kModeInline ? root : nullptr;
  if (target == nullptr) return;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ++number;
    const QuickActionLine action = ParseQuickActionLine(lines[i]);
    const std::string caption =
        (accelerators ? MakeMenuAccelerator(number) : "") + prefix + action.label;
    classlib::TMenuItem& item = target->Add("", caption);
    item.Tag = static_cast<int>(i);
    item.OnClick = [on_click, &item] { on_click(&item); };
    if (IsWebAddressCommand(action.command)) {
      item.Images = quickpaste::kToolbarImages;
      item.ImageIndex = kWebActionImage;
    } else {
      std::string file;
      std::string arguments;
      Kvb_SplitExistingFileAndArgs(action.command, file, arguments);
      item.Images = quickpaste::kSystemImages;
      item.ImageIndex = GetSystemIconIndex(file);
    }
  }
}

void TMainForm::BuildQuickActionsMenu() {
  TbxSubmenuItemQuickAction.Clear();
  TbxSubmenuItemQuickAction.Submenu = true;
  TbxSubmenuItemQuickAction.ImageIndex = kWebActionImage;
  AddQuickActionItems(options_->MemoQuickActions.Lines(), nullptr, &TbxSubmenuItemQuickAction, 0,
                      true, "", kModeSubmenu,
                      [this](classlib::TMenuItem* item) { Item_RunQuickActionClick(item); });
}

void TMainForm::AddQuickActionsToPopupMenu(
    classlib::TMenu& menu, int& counter, const std::string& prefix, int mode,
    const std::string& caption, const std::function<void(classlib::TMenuItem*)>& on_click,
    int image_index) {
  const classlib::TStringLines& lines = options_->MemoQuickActions.Lines();
  if (mode == kModeSubmenu) {
    ++counter;
    classlib::TMenuItem& submenu =
        menu.Add("", (prefix.empty() ? MakeMenuAccelerator(counter) : prefix) + caption);
    submenu.Submenu = true;
    if (image_index != -1) {
      submenu.Images = quickpaste::kToolbarImages;
      submenu.ImageIndex = image_index;
    }
    AddQuickActionItems(lines, &menu, &submenu, 0, true, "Quick Action: ", mode, on_click);
    return;
  }
  if (mode == kModeInline) {
    AddQuickActionItems(lines, &menu, nullptr, counter, true, "Quick Action: ", mode, on_click);
  }
  menu.Add("", "-").Tag = kTagSeparator;
}

void TMainForm::Item_RunQuickActionClick(classlib::TMenuItem* sender) {
  if (sender == nullptr) return;
  const classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
  const std::string& whole = memo.Text();
  std::string text = whole;
  if (memo.SelLength() > 0 && memo.SelStart() >= 0 &&
      static_cast<std::size_t>(memo.SelStart()) < whole.size()) {
    text = whole.substr(static_cast<std::size_t>(memo.SelStart()),
                        static_cast<std::size_t>(memo.SelLength()));
  }
  RunQuickAction(sender->Tag, text);
}

void TMainForm::QuickPopupClickQuickAction(classlib::TMenuItem* sender) {
  if (sender == nullptr) return;
  const bool ctrl = platform_.KeyboardAccess().IsKeyDown(desktop::kVkControl);
  SleepTillLastActiveWindow();
  UpdateClipboardInfo(0);
  RunQuickAction(sender->Tag, ClipboardText);
  ShowQuickPopupAgain = ctrl;
}

void TMainForm::RunQuickAction(int line_index, const std::string& text) {
  const classlib::TStringLines& lines = options_->MemoQuickActions.Lines();
  if (line_index < 0 || static_cast<std::size_t>(line_index) >= lines.size()) return;
  ExecuteQuickAction(ParseQuickActionLine(lines[static_cast<std::size_t>(line_index)]).command,
                     text);
}

void TMainForm::ExecuteQuickAction(const std::string& command, const std::string& text) {
  if (IsWebAddressCommand(command)) {
    // Escaped as a whole query component: a "&", "#" or "+" in the text would otherwise end
    // or change the query.
    std::string address = command;
    Kvb_ReplaceAll(address, kTextMarker, KV_EscapeUrlQueryComponent(text));
    if (OpenQuickActionAddress) {
      OpenQuickActionAddress(address);
    } else {
      Kvb_ShellOpen(address);
    }
    return;
  }
  if (LaunchQuickActionProgram) {
    LaunchQuickActionProgram(command, text);
  } else if (command.find(kTextMarker) != std::string::npos) {
    // Each argument of the command gets the text in place of the marker, whole.
    Kvb_LaunchCommand(command, text);
  } else {
    Kvb_OpenCommandLine(command);
  }
}

}  // namespace mainwindow
