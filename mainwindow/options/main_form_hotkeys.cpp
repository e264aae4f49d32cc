// TMainForm's global hotkeys: the sixteen program hotkeys from the options dialog, then one per
// group and per formatting preset, registered with the desktop's hotkey manager from nothing
// each time; the group and preset ones are kept as entries for the dispatcher.
#include <string>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/options/program_hotkeys.h"
#include "mainwindow/settings/options_form.h"
#include "util/config_manager.h"
#include "util/kv_paths.h"
#include "util/kv_window_helpers.h"

namespace mainwindow {
namespace {

// Both values carry the Ctrl bit 0x4000, and the low byte is the key's letter: 0x43 is C, 0x56 is
// V.
constexpr std::uint32_t kHotkeyCtrlC = 0x4043;
constexpr std::uint32_t kHotkeyCtrlV = 0x4056;
constexpr char kPresetFolderName[] = "PresetFormats";
constexpr char kPresetFilePattern[] = "*.preset.format";

}  // namespace

void TMainForm::HotKeyBinding::Bind(desktop::THotKeyManager& manager,
                                    desktop::THotKeyManager::THotKeyPressed handler) {
  manager_ = &manager;
  manager.OnHotKeyPressed = std::move(handler);
}

// A second call returns at once, because the first one nulls manager_. The handler RegisterHotkeys
// binds captures the form, so this must run before the form goes away.
void TMainForm::HotKeyBinding::Release() {
  if (manager_ == nullptr) return;
  manager_->ClearHotKeys();
  manager_->OnHotKeyPressed = {};
  manager_ = nullptr;
}

// Zero means no hotkey is set. Plain Ctrl+C or Ctrl+V as a global hotkey would take copy and paste
// away from other programs, yet with the Win key it is another combination: 0x4043 is refused with
// winKey false and accepted with true.
bool TMainForm::IsHotkeyValueUsable(std::uint32_t value, bool winKey) {
  if (value == 0) return false;
  return winKey || (value != kHotkeyCtrlC && value != kHotkeyCtrlV);
}

void TMainForm::UnregisterHotkeys() { platform_.HotKeys().ClearHotKeys(); }

void TMainForm::UpdateHotkeys() { RegisterHotkeys(); }

void TMainForm::RegisterHotkeys() {
  // The dispatcher ignores a press with id 0, so a zeroed slot can match nothing. Rows skipped
  // below keep that zero, and no id from the previous registration survives.
  ProgramHotkeyIds.fill(0);
  UnregisterHotkeys();
  desktop::THotKeyManager& manager = platform_.HotKeys();
  hotkey_binding_.Bind(manager, [this](desktop::HotKeyValue value, desktop::HotKeyId id) {
    HotKeyManagerHotKeyPressed(value, id);
  });
  if (options_ != nullptr) {
    const auto& rows = ProgramHotkeyRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::uint32_t value = (options_->*rows[i].hot_key).HotKey();
      const bool win_key = (options_->*rows[i].win_key).Checked();
      if (!IsHotkeyValueUsable(value, win_key)) continue;
      // Slot i belongs to row i, and the dispatcher walks both by the same index to find the
      // action for a pressed id.
      ProgramHotkeyIds[i] = manager.AddHotKey(
          static_cast<std::uint32_t>(Kvb_AddWinKeyModifier(static_cast<std::int32_t>(value), win_key)));
    }
  }
  RegisterListedHotkeys();
}

void TMainForm::BindHotkeyControls() {
  for (const ProgramHotkeyRow& row : ProgramHotkeyRows()) {
    // Loading settings can fire these events too, so nothing is registered until start-up is over.
    // After that, one changed control registers the whole set again.
    auto changed = [this](classlib::TComponent&) {
      if (GetInitialized()) RegisterHotkeys();
    };
    (options_->*row.hot_key).OnChange = changed;
    (options_->*row.win_key).OnClick = changed;
  }
}

void TMainForm::RegisterListedHotkeys() {
  // Registration may run many times in a session; without this, old entries would stay and a group
  // would be listed twice in the popup.
  HotkeyEntries.clear();
  RegisterGroupHotkeys();
  RegisterFormatPresetHotkeys();
}

void TMainForm::RegisterGroupHotkeys() {
  if (clip_store_ == nullptr) return;
  dbc::TLEDRAQuery& query = clip_store_->LEDRAQueryGroups;
  query.Close();
  // HotkeyId holds the key combination's value, not the id that AddHotKey returns.
  query.SQL().SetText("select Index, HotkeyId from " + clip_store_->TableGroups.TableName() +
                      " where HotkeyId >0");
  query.ExecSQL();
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    while (!query.Eof()) {
      const std::int32_t index = query.FieldByName("Index").AsInteger();
      const auto value = static_cast<std::uint32_t>(query.FieldByName("HotkeyId").AsInteger());
      if (IsHotkeyValueUsable(value, false)) {
        // A refused registration keeps its entry: a press of another registration of the same
        // value may still reach it.
        platform_.HotKeys().AddHotKey(value);
        // Value 16433 for group 7 gives "16433;group;7". The dispatcher splits this at each ';'
        // and compares the first field with the pressed value, so two groups sharing a value open
        // in one menu.
        HotkeyEntries.push_back(std::to_string(value) + ";group;" + std::to_string(index));
      }
      query.Next();
    }
  }
  query.Close();
}

void TMainForm::RegisterFormatPresetHotkeys() {
  KvConfigEntryManager scan;
  scan.setSearchPattern(kPresetFilePattern, false, true);
  scan.setSearchFolder(util::JoinPath(ConfigDir, kPresetFolderName));
  scan.findFiles(true);
  for (int i = 0; i < scan.getEntryCount(); ++i) {
    const ConfigEntry& entry = scan.getEntry(i);
    if (entry.isDuplicateName()) continue;
    const std::string path = entry.getFilePath();
    const std::uint32_t value = ReadPresetFileHotkey(path);
    if (!IsHotkeyValueUsable(value, false)) continue;
    platform_.HotKeys().AddHotKey(value);
    // The dispatcher stops at the first preset entry that matches, so of two presets with the same
    // value the one found earlier by the scan runs.
    HotkeyEntries.push_back(std::to_string(value) + ";formatter;" + path);
  }
}

}  // namespace mainwindow
