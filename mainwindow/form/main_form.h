// TMainForm, the program's main window and root object, as a form model: its components,
// member objects, program-wide state and timers, and its message map. Its methods are spread
// over the subsystem folders by concern (start-up and shutdown, status and errors here; the
// database's open and close in clipstore/). It runs headless on the simulated desktop and is
// shown through the views of the platform it is given. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/clip_blob_bcb.h"
#include "capture/clipboard_monitor.h"
#include "capture/last_active_window.h"
#include "capture/clipboard_image_setter.h"
#include "capture/push_keys.h"
#include "actions/formatting/formatting_form.h"
#include "mainwindow/capture/clipboard_join.h"
#include "mainwindow/formatting/main_form_formatting_host.h"
#include "mainwindow/group_tree/edit_group_form.h"
#include "mainwindow/paste/get_filename_form.h"
#include "mainwindow/paste/clipboard_read_mark.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/group_tree/group_picker.h"
#include "mainwindow/clip_list/import_form.h"
#include "mainwindow/clip_list/merge_clips_form.h"
#include "mainwindow/paste/pasted_temp_files.h"
#include "mainwindow/layouts/preset_save_form.h"
#include "mainwindow/clip_list/quick_note_form.h"
#include "mainwindow/layouts/view_layout.h"
#include "mainwindow/quick_paste/quick_paste_form.h"
#include "mainwindow/quick_paste/quick_paste_formatting.h"
#include "mainwindow/quick_paste/quick_paste_presets.h"
#include "mainwindow/clip_panel/clipboard_blob_form.h"
#include "mainwindow/settings/advanced_rule_form.h"
#include "mainwindow/settings/main_form_settings_fields.h"
#include "platform/classlib/app_auto_run.h"
#include "platform/classlib/clip_panel.h"
#include "platform/classlib/clipboard.h"
#include "platform/classlib/data_set.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/db_grid.h"
#include "platform/classlib/db_tree_list.h"
#include "platform/classlib/docking_manager.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/edit_control.h"
#include "platform/classlib/font.h"
#include "platform/classlib/property_link.h"
#include "platform/classlib/image_list.h"
#include "platform/classlib/form.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/menu_item_check.h"
#include "platform/classlib/rich_memo.h"
#include "platform/classlib/rs_prop_saver.h"
#include "platform/classlib/rs_storage.h"
#include "platform/classlib/status_bar.h"
#include "platform/classlib/timer.h"
#include "platform/classlib/toast_popup.h"
#include "platform/classlib/tray_icon.h"
#include "platform/desktop/clipboard_watch.h"
#include "platform/desktop/platform.h"
#include "platform/os/instance_lock.h"
#include "platform/os/instance_doorbell.h"
#include "util/config_manager.h"
#include "util/kv_launch.h"
#include "util/file_thumb_image_list.h"
#include "util/process_names.h"
#include "util/log_file_memo.h"

namespace clipstore {
class ClipStore;
struct GroupEditValues;
}

namespace spell {
class TOrtoSpell;
}

namespace dbc {
class TLEDRATable;
}

namespace mainwindow {

class TOptionsForm;
class TSettingsSavers;

// The table of registered clipboard format ids in the configuration folder.
inline constexpr char kFormatTableFileName[] = "ClipboardFormats.txt";

// The database components' error actions (what a failed edit, post, delete or query does next).
enum class TDbErrorAction { kFail, kAbort, kRetry, kContinue };

class TMainForm : public classlib::TForm,
                  public MainFormSettingsFields,
                  public capture::ClipboardImageSetter {
 public:
  // Steps of the constructor in order: the program folder (app_dir, ending with '/') becomes
  // the current folder, the configuration folder is resolved and seeded, the single-instance
  // lock is tried and the start-up timer armed. The platform outlives the window.
  TMainForm(desktop::Platform& platform, std::string app_dir,
            classlib::MessageLoop& loop = classlib::MainLoop());
  ~TMainForm() override;

  // --- Components ----------------------------------------------------------------------------
  classlib::TMenu MainMenuToolbar{"MainMenuToolbar", ""};
  classlib::TStatusBar StatusBar;
  classlib::TTrayIcon acTrayIcon;
  classlib::TToastPopUp ToastPopUpInfo;
  classlib::TrsStorage rsStorage;
  std::unique_ptr<classlib::TrsPropSaver> rsPropSaver1;
  classlib::TTimer HideTimer;
  classlib::TTimer MaintenanceTimer;
  classlib::TTimer TimerFlushTableClipsBuffer;
  // The entry that starts the program, with "/autorun", when the user logs in.
  classlib::TacAppAutoRun acAppAutoRun;

  // --- Member objects ------------------------------------------------------------------------
  // The operations log; its destructor writes the closing banner.
  TKVtlog_Memo OperationsLog;
  capture::KvClipBlobBcb PasteBlob;
  capture::KvClipBlobBcb CurrentClipBlob;
  capture::KvClipBlobBcb CaptureBlob;
  std::deque<std::int32_t> GroupIdList;
  std::deque<std::int32_t> SelectedClipList;

  // --- Start-up and shutdown -----------------------------------------------------------------
  // The options dialog's constructor is done: part of the start-up timer rule.
  void NoteOptionsFormCreated(TOptionsForm& options);
  void FormShow();
  void HideTimerTimer();
  void Initialize();
  // One step of Initialize after the database opens. A database failure (a damaged table) is
  // reported as the database's EX4 with the repair hint, in a box only when the start-up has
  // shown none yet, and the start-up goes on, so that the options dialog can repair or restore.
  void RunStartupStep(const std::function<void()>& step);
  std::string GetDatabaseTempDir() const;
  void StartupOptimize();
  void LoadSettings();
  void SaveSettings();
  void SaveAllSettings();
  void FormCloseQuery(bool& can_close);
  void FormClose(classlib::TCloseAction& action);
  void shutdown();
  void ExitItemClick();

  // --- Requests from outside the window (main_form_outside_requests.cpp) -------------------
  // A termination signal, the session manager's quit or the display gone: the program ends as
  // File > Exit does, from the loop, so whatever runs now finishes first. Once only.
  void RequestQuit(const std::string& reason);
  // The display is gone and the desktop ends the process when this returns: the settings, the
  // tables and the log's end are written now, as File > Exit writes them, and nothing that
  // needs the display is done.
  void EndWithoutDisplay();
  // A later start on this configuration folder rang: the window comes back and to the front.
  void ShowFromOutside();
  // The close box and the popups put the window away: to the tray, or, without a notification
  // area, to an icon, so that it can always be found again.
  void HideOrMinimize();
  void HelpItemClick();
  void TBXItemVisitForumClick();
  void TBXItemCheckUpdatesClick();
  bool CheckForUpdates(const std::string& switches);
  void RestartFlushTimer();
  void TimerFlushTableClipsBufferTimer();
  void FlushTableClipsBuffers();
  void ResetCaptureClocks();

  // The message map.
  void Dispatch(classlib::TMessage& message) override;

  // --- Status bar, error reports and notifications ------------------------------------------
  void SetStatusPanelTextColor(std::size_t panel, const std::string& text, TColor color);
  void SetStatusPanelText(std::size_t panel, const std::string& text);
  void ShowStatusMessage(const std::string& text);
  void ShowStatusMessageError(std::string text, bool showBox, bool fatal, bool quiet);
  // An error the tables are not at fault for (a full disk): the same report and box, without
  // the advice to repair the database.
  void ShowStatusMessageErrorNoRepair(const std::string& text);
  // An error that escaped a message, timer or event of the loop: logged and shown in a box,
  // as the application object shows it, and the program goes on.
  void ApplicationException(const std::exception& error);
  void WriteLogLine(const std::string& text);
  void ShowInformationMessage(const std::string& caption, const std::string& text, int flag);
  void ShowNotImplementedMessage();
  // Editing a clip in place of the grid is not offered.
  void EditClipItemClick() { ShowNotImplementedMessage(); }
  static void ReplaceControlCharsWithDots(std::string& text);
  void AppProcessMessages(const std::string& caller_tag);
  void UpdateStatusBar();
  void CreateOperationsLog();
  void EndLogUpdate();
  bool ShouldRetryDbError(const std::string& error_message);
  // One database component's error event: the retry gate, then on give-up the tagged report
  // ("Error <code>: <message>") and the site's give-up action.
  void HandleDbError(const std::string& code, const std::string& error_message,
                     TDbErrorAction give_up_action, TDbErrorAction& action);

  // --- The clip store (mainwindow/database/) ----------------------------------------------------
  void DatabaseInitialize();
  void DatabaseShutdown();
  bool DatabaseEngineActive() const;
  bool CreateOrUpgradeTables();
  // The clip store (tables, queries, groups) from DatabaseInitialize on; null before it.
  clipstore::ClipStore* Store() const { return clip_store_.get(); }

  // --- Clip store maintenance: the maintenance timer, verify and repair, backups and restore,
  // the database menu's commands (mainwindow/database/main_form_maintenance*.cpp) ------------
  // Minutes counted by the maintenance timer since start-up; never saved.
  std::int32_t MaintenanceTickCount = 0;
  std::int32_t ChainMinuteCount = 0;
  void MaintenanceTimerTimer();
  void DoScheduledMaintenance(bool skip_backup, bool force_aging);
  void DoRecycleBinMaintenance();
  void DoClipboardGroupMaintenanceNewToOld();
  void DoClipboardGroupMaintenanceOldToRecycle();
  void DoVerifyAndRepairDatabase();
  void StampLastOptimizationDate();
  void OptimizeTables();
  std::string GetBackupFolder();
  // True and the backup's path on success.
  bool DoBackupMove(std::string& file_path);
  // The start-up backup: a snapshot of the tables now, the backup file written in the
  // background and the rotation when it is whole (ClipStore::StartBackupMove).
  void StartBackupMove();
  // A backup file left half-written by a killed program goes at the next start.
  void RemoveStaleBackupParts();
  void RotateBackups();
  bool DoRestore();
  bool BackupDatabaseNow(bool show_message);
  void ItemBackupAllClick();
  void RefreshCurrentGroup();
  // The group tree's commands and keys, the clip view's new groups and the test menu's groups
  // (mainwindow/group_tree/main_form_group_tree.cpp). The key is set to 0 when handled.
  void ItemNewGroupClick();
  void ItemEditGroupClick();
  void ItemGroupMoveUpClick();
  void ItemGroupMoveDownClick();
  void cxDBTreeListGroupsKeyDown(std::uint16_t& key, bool ctrl_held);
  void TBXItemCreateGroupMoveSelectedClipsClick();
  void TBXItemCreateGroupMoveSearchedClipsClick();
  void Item_StressTest_Add100GroupNodesClick();
  void Item_StressTest_Add25NestedGroupNodesClick();
  // The database commands in the menu bar: Tools' backup and test submenu, View's statistics
  // (mainwindow/database/main_form_database_menu.cpp).
  void BuildDatabaseMenuItems();
  void ItemStatisticsClick();
  // "More Database operations (export, restore, etc.)...": the options at their backup page.
  void TBXItemRestoreBackupClick();
  // The menu bar's "&Tools", made before Help when no item has made it yet.
  classlib::TMenuItem& ToolsMenu();
  // Database details and small utilities (mainwindow/database/main_form_db_utilities.cpp).
  // The favourites combo's entries: an empty one, then the favourite searches.
  classlib::TComboBox SearchComboBoxFaveItem{"SearchComboBoxFaveItem", {}, -1};
  void AddFavoriteSearch(const std::string& search_text);
  void FillFavoriteSearchesCombo();
  std::string DatabaseFileSizeText(const std::string& file_name) const;
  std::string BuildLastClipMenuExcerpt() const;
  bool ObeySecurityIgnore() const;

  // --- Steps that later parts of the program fill in -----------------------------------------
  void MinimizeToTray();
  void RestoreFromTray();
  void UpdateTrayIconState();
  void ItemFilterClearClick();
  void RefreshGroupTree();
  void CheckBoxItemBandBoxViewClick();
  void RestoreGroupTreeState();
  void SaveGroupTreeState();
  void FormDeactivate();
  void FillViewPresetMenu();
  void BuildFormattingPresetMenus();
  void ItemPreset_LastClick();
  void SelectPrinterByName(const std::string& name);
  void TrimWorkingSetIfHidden();
  void ApplyOptions();
  void SaveLastViewPreset();
  bool SetClipboardImageFromFile(const std::string& file_name, bool empty_clipboard_first) override;

  // --- Global hotkeys: registration, the group and preset hotkey list, the dispatcher
  // (main_form_hotkeys.cpp, main_form_hotkey_dispatch.cpp, main_form_preset_hotkey.cpp) -------
  // One row per program hotkey, in registration (and dispatch) order.
  static constexpr std::size_t kProgramHotkeyCount = 16;
  void UnregisterHotkeys();
  void RegisterHotkeys();
  void UpdateHotkeys();
  void RegisterListedHotkeys();
  void RegisterGroupHotkeys();
  void RegisterFormatPresetHotkeys();
  // Every change of an options hotkey edit or its "Winkey" box registers the hotkeys again
  // (once start-up has registered them the first time).
  void BindHotkeyControls();
  // The hotkey value a preset file stores; 0 when it has none, or its hotkey box was cleared.
  static std::uint32_t ReadPresetFileHotkey(const std::string& path);
  // Plain Ctrl+C and Ctrl+V never become hotkeys; with the Win key they may.
  static bool IsHotkeyValueUsable(std::uint32_t value, bool winKey);
  void HotKeyManagerHotKeyPressed(std::uint32_t value, std::uint16_t index);
  void HandleListedHotkey(std::uint32_t value);
  void RunFormatterHotkey(const std::string& path);
  void PopupGroupHotkeyMenu(const std::string& groupList);
  // The actions of program hotkeys that are more than one call.
  void HotkeyCountCharactersAction();
  void HotkeyEditSpellAction();
  void HotkeyCopyDisabledAction();
  void HotkeyStackMarkerStartAction();
  void HotkeyAppendAction();
  // Group entries ("<value>;group;<Index>") and formatter entries ("<value>;formatter;<preset
  // path>"), in registration order.
  std::vector<std::string> HotkeyEntries;
  // The registration id of each program hotkey; 0 when it is not registered.
  std::array<std::uint16_t, kProgramHotkeyCount> ProgramHotkeyIds{};
  // True while the group editor (TEditGroupForm) shows: every hotkey is ignored then.
  bool EditGroupFormVisible = false;
  // The spelling hotkey's action over another program's window (main_form_spell_window.cpp).
  void DoSpellWindowsObject();

  // --- Tray icon, activation tracking, window state, the options dialog and applying
  // options (main_form_tray.cpp, main_form_activation.cpp, main_form_options.cpp,
  // main_form_statistics.cpp) ---------------------------------------------------------------
  // The tray icon's images, as indexes into the toolbar images.
  static constexpr std::int32_t kTrayImageMonitoring = 9;
  static constexpr std::int32_t kTrayImageNotMonitoring = 36;
  static constexpr std::int32_t kTrayImageNewClip = 30;
  static constexpr std::int32_t kTrayImageCopied = 8;
  // The shell's window notices the foreground tracking listens to.
  static constexpr std::uint32_t kShellWindowCreated = 1;
  static constexpr std::uint32_t kShellWindowDestroyed = 2;
  static constexpr std::uint32_t kShellWindowActivated = 4;
  static constexpr std::uint32_t kShellRudeAppActivated = 0x8004;
  classlib::TTimer TimerTrayIconUpdater{Loop()};
  classlib::TTimer TimerDelayedTrayClick{Loop()};
  classlib::TTimer TimerWindowWatcher{Loop()};
  classlib::TTimer TimerStatsUpdate{Loop()};
  // The left-click tray menu; the quick-paste menus fill it when it pops up.
  classlib::TMenu TBPopupMenuTrayQuickPaste{"TBPopupMenuTrayQuickPaste", ""};
  // What the HTML preview may fetch, by CheckBoxAllowHtmlLoad; it never runs scripts.
  struct THtmlPreviewOptions {
    bool DownloadImages = false;
    bool DownloadVideos = false;
    bool DownloadAndIgnoreCache = true;
    bool Offline = true;
  };
  THtmlPreviewOptions EmbeddedWBHtmlPreview;
  // The custom look of the clip panel and the group tree, as the options give it.
  struct TPanelLook {
    TColor MemoBackground = clWindow;
    std::optional<TFont> MemoFont;  // none: the default font
    std::int32_t TitleEditHeight = 21;
    std::int32_t TitlePanelHeight = 27;
  };
  TPanelLook ClipPanelLook;
  classlib::TGridContentStyle cxStyleTree;
  classlib::TGridContentStyle cxStyleSelected;

  // The timers of the tray, the window watcher and the statistics in their design state.
  void SetupWindowState();
  bool IsHiddenOrMinimized() const;
  void ToggleMainWindow();
  void ShowFormItemClick();
  void MenuItemAddanoteclipClick();
  void ItemShowOptionsClick();
  void DoOnMinimize();
  void ShowTrayBalloon(const std::string& title, const std::string& text);
  void ToggleClipOnItemClick();
  void ToggleClipOffItemClick();
  void FlashTrayIconOnCopy(std::int32_t image);
  void SetTrayIconImage(std::int32_t image);
  void TimerTrayIconUpdaterTimer();
  // event_ms: when the desktop saw the click; single and double clicks are told apart by
  // these moments, not by when the program gets to read the clicks.
  void acTrayIconMouseUp(classlib::TTrayButton button, std::int32_t x, std::int32_t y,
                         std::uint32_t event_ms);
  // A press on the icon while its menu shows: within the double-click window of the click that
  // opened the menu it is that click's second (true); later it only closes the menu.
  bool acTrayIconPressWhileMenuShows(classlib::TTrayButton button, std::int32_t x, std::int32_t y,
                                     std::uint32_t event_ms);
  // Whether a click at event_ms is the second of the one stored in TrayClickTick.
  bool WithinTrayDoubleClick(std::uint32_t event_ms) const;
  // TrayClickDelay and TrayDoubleClickWindow both become the desktop's double-click interval,
  // where the desktop gives one.
  void FollowDesktopDoubleClickInterval();
  void TimerDelayedTrayClickTimer();
  void TrayPopupMenuPopup();
  void FormActivate();
  void UpdateWindowWatcherTimer();
  void TimerWindowWatcherTimer();
  // Whether the desktop's front-window notices tell every change now: the watcher, at its
  // slowest, then rests until a deactivation or the notices' end.
  bool FrontWindowNoticesComplete();
  void JvShellHookShellMessage(std::uint32_t code);
  // Listens to the desktop's front-window notices (the end of start-up) or stops (shutdown).
  void SetShellHookActive(bool active);
  // A front-window notice: activates or deactivates the main window by whether one of the
  // program's windows is now in front, then tracks as the shell hook does.
  void DispatchShellHook(classlib::TMessage& message);
  static bool IsShellHookMessage(std::uint32_t msg);
  void SuspendStayOnTop();
  void ResumeStayOnTop();
  void Item_OnTopToggleClick();
  bool IsOwnFormWindow(desktop::WindowHandle window) const;
  void OptionsItemClick();
  bool OptionsDialogVisible() const;
  void ApplyColorsAndFonts();
  void UpdateStatisticsText();
  // The options dialog's show event: the statistics, the front window's facts and the
  // temporary folder's label.
  void OptionsFormShow();
  void OptionsUpdateTempDirLabel();

  // --- The options dialog's command buttons: their clicks act on the main window; and its
  // custom appearance controls (main_form_options_buttons.cpp) -------------------------------
  void BindOptionsButtons();
  // Asks twice (overwrite, back up first), backs up when asked to and restores from a chosen
  // backup; a failed backup ends it before anything is restored.
  void OptionsButtonRestoreBackupClick();
  // The folder picker, starting at the backup folder; the edit takes the chosen folder.
  void OptionsBackupFolderButtonClick();
  // The sound-file dialog for the edit; the capture sound's choice also ticks its box.
  void OptionsBrowseSoundFile(classlib::TEdit& edit, bool capture_sound);
  void OptionsCustomDateButtonClick();
  void OptionsButtonSpellOptionsClick();
  // --- Options that act on the window as they change (main_form_options_handlers.cpp) -------
  // Each acts only once start-up has loaded the settings; start-up runs the first two itself.
  void BindOptionsHandlers();
  void RerunOptionHandlers();
  // The tree's recycle-bin filter, the View menu's twin of its box and the current group's
  // clips as the options now say.
  void ApplyGroupViewOptions();
  void CheckboxColorRowBasedOnOwnerClick();
  void CheckBoxShowRecycleClick();
  void CheckBoxHideRecyleBinClick();
  void CheckboxMenuItem_HideRecycleBinClick();
  void ComboBoxWhereTempFilesClick();
  void ButtonBrowseImageDirClick() { OpenClipImageFolder(); }
  // The whole clip table to a CSV file chosen in the save dialog.
  void ExportWholeDatabase();
  void TimerStatsUpdateTimer();
  bool IsCaptureCfLocaleOn() const;
  bool IsCaptureUnicodeOn() const;
  bool IsCaptureRichTextOn() const;
  bool IsCaptureHtmlOn() const;
  bool IsCaptureImagesOn() const;
  bool IsCaptureOtherOn() const;
  std::uint32_t GetClipEventDelay() const;
  std::int32_t GetMaxExcerptSize() const { return MaxExcerptSize; }
  std::int32_t GetReestablishPeriodMinutes() const { return ReestablishPeriodMinutes; }
  std::int32_t TrayIconImage() const { return acTrayIcon.ImageIndex(); }
  bool IsTrayIconUpdatePending() const { return TrayIconUpdatePending; }
  // The working set trims asked for so far (for tests of the memory option).
  std::uint32_t WorkingSetTrims() const { return WorkingSetTrimCount; }

  // --- Group tree (main_form_group_tree_view.cpp, main_form_group_tree_state.cpp) ------------
  // The clip store's groups (through its DataSourceGroups); item 0 is the hidden "Index"
  // column, item 1 the hidden "Ordering" that orders siblings, item 2 the shown "Title".
  classlib::TDBTreeList cxDBTreeListGroups{"cxDBTreeListGroups"};
  void SetupGroupTree();
  void BindGroupTree();
  void cxDBTreeListGroupsSelectionChanged();
  void ItemExpandGroupsClick() { cxDBTreeListGroups.FullExpand(); }
  void ItemCollapseGroupsClick() { cxDBTreeListGroups.FullCollapse(); }
  classlib::TDBTreeList* TreePart() override { return &cxDBTreeListGroups; }

  // --- Group tree: dragging onto it, its popup menu and its look
  // (main_form_group_tree_drag.cpp, main_form_group_tree_popup.cpp) ------------------------------
  // The group under an accepted drag, drawn highlighted; none outside a drag. Kept by key, as the
  // tree's nodes are read anew whenever the groups change.
  std::optional<std::int64_t> DragTargetNode;
  void ForgetDragTargetNode();
  void cxDBTreeListGroupsDragOver(classlib::TControl& source, classlib::TDBTreeNode* node,
                                  bool& accept);
  void cxDBTreeListGroupsDragDrop(classlib::TControl& source, classlib::TDBTreeNode* node);
  void cxDBTreeListGroupsEndDrag();
  classlib::TMenu PopupMenuGroups{"PopupMenuGroups", ""};
  // New, edit and delete on the current group, and the options, above the tree.
  classlib::TMenu TBXToolbarGroups{"TBXToolbarGroups", ""};
  void ItemGroupOptionsClick() { OptionsItemClick(); }
  void SetupGroupTreePopup();
  void ItemDeleteGroupClick();
  void ItemGroupContentsDeleteClick();
  void ItemEmptyRecycleBinClick();
  // The tree style's colours, as the options last set them, onto the tree.
  void ApplyGroupTreeLook();

  // --- Clip list and quick search (main_form_clip_list.cpp, main_form_clip_filter.cpp) ------
  // The grid lists the clip store's clip table (through its DataSourceClips). Item 0 is the
  // hidden "Index" column, item 1 the hidden "ParentId".
  classlib::TDBGrid tvClips{"tvClips"};
  classlib::TEdit Item_QuickSearchEdit{"Item_QuickSearchEdit", ""};
  classlib::TTimer TimerFilterUpdate{Loop()};
  // Row colours by owner group: the current group's own clips, clips of its child groups, and
  // clips a virtual group adds.
  classlib::TGridContentStyle cxStyleDefault;
  classlib::TGridContentStyle cxStyleChild{clGray, clDefault};
  classlib::TGridContentStyle cxStyleVirtual{0x804000, clDefault};
  // The current group's Index, as the clip store last reported it.
  std::int32_t CurrentGroupId = 0;
  bool IsDeletingFlag = false;
  bool ColorRowsByOwner = true;

  void RequestFilterUpdate(int delay_ms, bool keep_position);
  void StartFilterUpdateTimer(int delay_ms, bool keep_position);
  void TimerFilterUpdateTimer();
  // False when an error was reported.
  bool UpdateFilteredView(bool keep_position);
  // The current group's order of the clips FilterSql selects; with its row limit, FilterSql is
  // narrowed to the chosen clips. Raises the engine's error.
  classlib::TGridRanking CurrentGroupRanking(bool limited);
  void SetClearSelectionAfterFilter(bool on) { ClearSelectionAfterFilter = on; }
  std::string BuildQuickSearchSqlFilter(const std::string& text);
  // Refills SelectedClipIndexes; the first, or -1 when nothing is selected.
  std::int32_t CollectSelectedClipIndexes();
  void TryToFixGridSelectionFocusing(std::int32_t clip_index, bool keep_position);
  void ClearGridSelection();
  void DoClearFilter();
  void RememberFocusedGridRow();
  void ForgetFocusedGridRow() { RememberedGridRow = -1; }
  void Item_QuickSearchEditChange();
  // Tab and Escape; a handled key is set to 0.
  void Item_QuickSearchEditKeyPress(char& key);
  void tvClipsSelectionChanged();
  void tvClipsViewRowsChanged();
  void tvClipsStylesGetContentStyle(int row, classlib::TGridContentStyle& style);
  void PostFocusSearchField();
  // Now while the window is shown, else at its next show.
  void RequestGridRefresh();
  void DoGridRefresh();
  const std::string& GetQuickFilterText() const { return QuickFilterText; }
  const std::string& GetQuickFilterSql() const { return QuickFilterSql; }
  const std::string& GetFilterSql() const { return FilterSql; }
  const std::string& GetFallbackFilterSql() const { return FallbackFilterSql; }
  bool IsFilterUpdatePending() const { return FilterUpdatePending; }
  std::int32_t GetRememberedGridRow() const { return RememberedGridRow; }
  const std::vector<std::int32_t>& GetSelectedClipIndexes() const { return SelectedClipIndexes; }
  std::int32_t GetCurrentClipIndex() const { return currentClipIndex; }
  // Filter updates run so far (for tests of the debounce).
  std::uint32_t FilterUpdateCount() const { return FilterUpdateRuns; }

  // --- Keys and focus (main_form_keys.cpp): Ctrl+F, the title's and memo's keys, the two
  // boxes' focus, the favourite searches, the clip submenu's states --------------------------
  void SetupKeys();
  // The window's key preview; a handled key is set to 0.
  void FormKeyPress(char& key, bool ctrl_held);
  void DoSetFocusToSearchField();
  void FocusMemoHighlightBox();
  void TitleEditKeyDown(std::uint16_t& key, classlib::TShiftState shift);
  void MemoRichEditKeyDown(std::uint16_t& key, classlib::TShiftState shift);
  // A mouse selection made in the memo goes to the clipboard when the option asks for it.
  void MemoRichEditMouseUp();
  bool MemoMouseSelecting = false;
  // The clip grid's keys: Delete, Insert, F2, Home and End as commands; Ctrl+Up/Down do nothing.
  void tvClipsKeyDown(std::uint16_t& key, classlib::TShiftState shift);
  void SearchComboBoxFaveItemItemClick(const std::string& text);
  void TBXSubmenuItemEditClipPopup();

  // --- Memo highlighting (main_form_memo_highlight.cpp): marks in the clip panel's memo ---
  classlib::TEdit TBXEditItemMemoHighlight{"TBXEditItemMemoHighlight", ""};
  // The button beside the highlight box that empties it.
  classlib::TMenuItem TBXItemClearMemoHighlight{"TBXItemClearMemoHighlight", "Clear Filter"};
  classlib::TTimer TimerHighlightMemo{Loop()};

  void SetMemoHighlightText(const std::string& text);
  void TBXEditItemMemoHighlightChange();
  // Escape empties the box with a beep; Tab or Enter go on to the memo.
  void TBXEditItemMemoHighlightKeyPress(char& key);
  void DelayDoUpdateHighlightMemo();
  void StartHighlightTimer();
  void TimerHighlightMemoTimer();
  void RunMemoHighlight();
  void TBXItemClearMemoHighlightClick();
  void SetOriginalMemoText(const std::string& text);
  void HighlightFilterStringInMemo();
  // Marks every occurrence, overlapping ones included, up to the limit past 100 marks; the
  // number of marks made.
  static int MarkAllWords(classlib::TRichMemo& memo, const std::string& word, TColor text_color,
                          TColor back_color, bool bold);
  static void MarkTextRange(classlib::TRichMemo& memo, int start, int length, TColor text_color,
                            TColor back_color, bool bold);
  void FindNextMemoHighlight();
  const std::string& GetMemoHighlightText() const { return MemoHighlightText; }
  bool HasMemoHighlightMarks() const { return MemoHasHighlightMarks; }
  // --- Clipboard capture: the monitor, one change, the source window, duplicates and
  // sounds (mainwindow/capture/main_form_capture*.cpp) ----------------------------------------
  std::unique_ptr<capture::TzqClipboardMonitor> zqClipboardMonitor;
  classlib::TTimer TimerDelayedClipboardEvent;
  classlib::TTimer TimerIgnoreCapture;
  std::unique_ptr<desktop::SoundPlayer> icSwav_Capture;
  std::unique_ptr<desktop::SoundPlayer> icSwavC_Utility;
  CPSAPIT ProcessNames;
  // The executable path of a process, as the process-name reader gives it (empty when it has
  // none); tests replace it.
  std::function<std::string(std::int32_t pid)> ProcessPathOf;

  void SetClipboardMonitoring(bool on);
  void DoReestablishClipChain(const std::string& reason, bool reset_clocks);
  void ReestablishClipboardChainClick();
  bool HandleSpecialReestablishApps(bool during_capture);
  static bool IsSpecialReestablishApp(const std::string& lower_file_name);
  static bool IsChainBreakingApp(const std::string& lower_file_name);
  void zqClipboardMonitorChange(const desktop::ClipboardChange& change);
  void ScheduleDelayedClipboardEvent(const desktop::ClipboardChange& change);
  void TimerDelayedClipboardEventTimer();
  void HandleDelayedClipboardEvent();
  void HandleClipboardEvent(bool forced);
  void doSaveClipBlob(capture::KvClipBlob& blob);
  bool extractImageFromBlobAndSaveToExternalFile(capture::KvClipBlob& blob, std::int32_t& data_size,
                                                 std::int32_t& clip_format_num,
                                                 std::string& title, std::int32_t& file_count,
                                                 std::string& file_list);
  void RememberClipboardHash();
  void BeginIgnoreCapture();
  void EndIgnoreCaptureDelayed();
  void EndIgnoreCapture();
  void TimerIgnoreCaptureTimer();
  std::string MakeTempExternalImageFileName(const std::string& extension,
                                            const std::string& name_part);
  static std::string FinalizeExternalImageFileName(const std::string& name, std::uint32_t hash);
  void ShowImageTooBigTipOnce();
  // The description fields of a saved picture (the capture writes its source into them).
  classlib::TImageEnView ImageEnViewTemp{"ImageEnViewTemp"};
  void ClearImageDescription(classlib::TImageEnView& view);
  void SetImageDescription(classlib::TImageEnView& view, const std::string& text);
  void TriggerStatsUpdate();
  bool TrackActiveWindow(bool forced);
  bool GrabActiveWindowInfo(desktop::WindowHandle window, bool forced);
  // A copy whose source window is unknown: the record names no program from now on.
  void ForgetSourceWindow();
  bool IsOwnApplicationWindow(desktop::WindowHandle window) const;
  bool IsExcludedByApplicationRules();
  void BuildActiveWindowInfoText();
  void ShowClipSizeInStatusBar(std::uint32_t bytes, std::int32_t lines);
  bool DoHandleDupeCheck(std::uint32_t hash);
  void reselectCurrentClipIndexRow();
  void PlayDuplicateSound();
  void PlayPasteSound();
  void PlayCaptureSound();
  void PlayUtilitySound();

  // What the capture counted this run, for the statistics and the tests.
  struct CaptureCounts {
    std::uint32_t triggered, triggered_total, duplicate, ignore, too_big, exception, processed,
        clips_added, images_stored, images_stored_bytes;
  };
  CaptureCounts CaptureCounters() const;
  std::uint32_t CaptureHashOfLastEvent() const { return LastCaptureHash; }
  bool CaptureIgnored() const { return IgnoreCapture; }
  bool MonitoringEngaged() const { return MonitoringOn; }
  const std::string& LastActiveAppFileName() const { return SourceWindow.ActiveAppFileName; }
  const std::string& LastActiveAppPath() const { return SourceWindow.ActiveAppPath; }
  const std::string& LastActiveAppNiceName() const { return SourceWindow.ActiveAppNiceName; }
  const std::string& LastActiveWindowTitle() const { return SourceWindow.ActiveWindowTitle; }
  desktop::WindowHandle LastActiveWindowHandle() const { return LastActiveWindow; }
  const std::string& LastCaptureKindText() const { return LastCaptureKind; }
  // Clip rows (main_form_clip_rows.cpp, main_form_clip_blob_row.cpp) and the clip panel over
  // the clip table (main_form_clip_panel.cpp).
  std::int32_t AppendNewClipRow();
  std::int32_t GetCaptureGroupId() const;
  std::string GetCaptureGroupName() const;
  bool storeClipbBlobInCurrentTableClip(capture::KvClipBlob* blob);
  bool restoreClipBlobFromCurrentTableClip(capture::KvClipBlob* blob, classlib::TDataSet* data_set,
                                           std::int32_t clip_index);
  void GoToClipByIndex(std::int32_t index);
  // --- New empty clips (main_form_new_clip.cpp): one for the user to write, and the test
  // menu's many ------------------------------------------------------------------------------
  void NewClipItemClick();
  void AddNewClips(int count);
  void Item_StressTest_Add100ClipsClick() { AddNewClips(100); }
  void Item_StressTest_Add1000ClipsClick() { AddNewClips(1000); }
  // Five groups, each with five groups below it holding five clips numbered by group and clip.
  void Item_StressTest_10by10by100Click();
  void ClipFocusChanged();
  void DeferClipFocusChange();
  void RunPendingClipFocusChange();
  void MakeClipDirty(bool stamp_modification);
  void UpdateViewDateIfAppropriate();
  void CurrentClipChanges();
  void UpdateExcerptText(const std::string& text);
  void SetClipTitle(classlib::TDataSet* data_set, bool note, const std::string& explicit_title,
                    const std::string& clip_text);
  classlib::TDateTime GetNewRecordDateTime() const;
  void TableAfterInsert();
  void TableClipsAfterPost();
  void TitleEditChange();
  void MemoRichEditChange();
  // Before the edited row is written: its blob's Unicode copy takes the edited text and its
  // HTML and RTF copies go, so a paste gives what the panel shows in every format.
  void MatchClipCopiesToEditedText(dbc::TLEDRATable& clips);
  // The clip grid's update bracket: the grid redraws once, at the end of the outermost one.
  void BeginClipGridUpdate() { tvClips.BeginUpdate(); }
  void EndClipGridUpdate() { tvClips.EndUpdate(); }
  int OpenClipGridUpdates() const { return tvClips.OpenUpdates(); }
  void RestartTrayIconUpdater();
  std::int32_t NewestClipIndex() const { return LastClipIndex; }
  // The grid's focused row and first shown row before a clip is added; remembered only when
  // the focused row was on screen.
  struct GridPosition {
    int row = -1;
    int top = -1;
    bool remembered = false;
  };
  GridPosition RememberGridPosition();
  // Back to the remembered row unless the grid is still there.
  void RestoreGridPosition(const GridPosition& before);
  // A new clip row from a capture or a text (or the text appended to the newest clip).
  void AddClipAdvanced(std::string clip_text, bool append_to_last, std::uint32_t hash,
                       std::int32_t data_size, std::int32_t clip_format_num, std::string title,
                       std::int32_t file_count, std::string file_list, capture::KvClipBlob* blob);

  // --- Clip panel: the current clip shown and edited (main_form_clip_panel*.cpp) ------------
  classlib::TClipPanel ClipPanel;
  classlib::TClipPanel* ClipPanelPart() override { return &ClipPanel; }
  void SetClipViewModeText(const std::string& mode);
  void FixupClipViewActiveTab();
  // The "DB Details" sheet: the current clip row's fields, one row each
  // (main_form_db_details.cpp). A field the table lacks raises the class library's error.
  void FillDbInfoListView();
  void AddDbInfoListItem(const std::string& field_name, std::string caption);
  void ListViewDbDetailsEdited() {}
  bool LoadAnsSwitchViewClipExternalFile(const std::string& path);
  std::string MakeExcerpt(const std::string& text) const;
  std::string BuildClipTitle(bool note, const std::string& explicit_title,
                             const std::string& clip_text, const std::string& title_template);
  const std::string& ClipViewModeText() const { return ClipViewMode; }
  // Writes a pending edit of the clip row; the clip panel's edits wait for it.
  void PostTableClips();
  // The one box for a write that found the disk full; the new clip's row or the edit that was
  // not written is dropped.
  void ReportClipNotStoredForRoom();

  // --- Pasting: a stored clip back on the clipboard and into the window the user came from,
  // templates, paste as file, the paste stack, appending to a clip and the guarded clipboard
  // access (main_form_paste*.cpp, main_form_guarded_clipboard.cpp, main_form_clip_grab.cpp) --
  // The fields of a clip row that a paste reads.
  struct PasteClipFields {
    std::string ClipText, FileList, UserKeywords, Application, Title, Description, ExcerptText,
        WindowTitle, ClipType;
    std::int32_t ClipFormatNum = 0;
    classlib::TDateTime CreationDateTime = 0;
  };
  bool PasteClipByIndex(std::int32_t index, bool plainText, bool forceKeys, bool useQuickTemplate,
                        const std::string& templateName, bool pasteIntoWindow);
  bool PasteClipByIndexAsPlaintext(std::int32_t index, bool forceKeys);
  void PasteCurrentClip(bool plainText, bool pasteIntoWindow);
  bool FetchClipInfo(capture::KvClipBlob& blob, std::int32_t index, PasteClipFields& fields);
  // How a clip fetched into PasteBlob went onto the clipboard with its own formats.
  enum class PlacedFormats { kNone, kBlob, kImageFile };
  // Its blob when use_blob and it holds any, else its image file; kNone when neither went
  // (the caller puts text instead).
  PlacedFormats PlaceStoredFormats(const PasteClipFields& fields, bool use_blob);
  // The clipboard lost its content with the program that held it, as only X11 does: while
  // capture is on, the newest clip goes back on it with all its formats, marked as the
  // program's own so it is not stored again.
  void ClipboardHolderGone();
  bool CopySoloBlobToClipboard(capture::KvClipBlob& blob, const std::string& clipText,
                               const std::string& fileList);
  void CopySoloPlainTextToClipboard(const std::string& text);
  void CopySoloImageFileToClipboard(const std::string& path);
  void MarkClipboardAsPlaced();
  // Whether the paste keystroke went out, so the window will read the clipboard (not when the
  // text was typed as keys, or no window came to the front). A text beginning with the script
  // prefix is typed as its script only when source wrote it here or the person agrees. The
  // target is the window last active as the paste starts, whatever comes to the front while
  // the question shows; when it has closed meanwhile, nothing goes out and the person is told.
  bool CopyClipBoardToActiveWindow(const std::string& text, bool allowKeyScript, bool forceKeys,
                                   bool blobPlaced, const KeyScriptSource& source);
  // Asks whether the script of a text from another program may be typed, showing all of it;
  // true at once for a script written here.
  bool MayTypeKeyScript(const std::string& script, const KeyScriptSource& source);
  bool SleepTillActiveWindow(desktop::WindowHandle window, std::int64_t allowed_ms);
  // The mark to take before a paste into target puts its data on the clipboard.
  ClipboardReadMark MarkClipboardReads(desktop::WindowHandle target) const;
  // Runs the message loop until the program of the mark's target has read what this one put on
  // the clipboard since the mark and has then asked nothing more for a while (true), or
  // budget_ms passed or a quit came (whether it read). Other programs' requests count for
  // nothing. A paste that puts something else on the clipboard next waits first, so its target
  // is served its own data however many times it reads.
  bool WaitTillClipboardRead(const ClipboardReadMark& mark, std::int64_t budget_ms);
  // How long a paste waits for its target to read: the send-key delay, at least two seconds.
  std::int64_t ClipboardReadWaitMs() const;
  void SendPasteKeystroke();
  void SendControlChar(desktop::VirtualKey key);
  bool WaitTillKeysReleased();
  void UpdateDateOfClipOnPaste(std::int32_t index);
  // The trimmed path before the first "|"; caption (when given) gets the trimmed rest or "".
  static std::string SplitFileListEntry(const std::string& text, std::string* caption = nullptr);
  // Types into target, or into the window in front as the typing starts when none is given.
  void PushKeyScript(std::string script, desktop::WindowHandle target = desktop::kNoWindow);
  void SendTextAsKeystrokes(const std::string& text,
                            desktop::WindowHandle target = desktop::kNoWindow);
  void CopyClipboardItemClick();
  void CopyActiveWindowItemClick();
  void ItemCopyPlaintextToClipboardClick();
  // The clip grid's double-click: the clip goes into the window the user came from.
  void tvClipsDblClick();
  bool IsPasting() const { return PasteRunning; }
  std::uint32_t PastesThisRun() const { return PasteCount; }
  std::uint32_t ClipEventsExceptions() const { return ClipEventsExceptionCount; }
  capture::TPushKeys& PushKeys();

  // Templates and paste as file.
  std::string LookupPasteTemplate(const std::string& name);
  // took_other_fields (when given) tells whether the text took one of the clip's fields besides
  // its text that held anything (title, notes, keywords, source program and window): those are
  // filled by captures, appends and edits from anywhere.
  std::string ApplyPasteTemplate(const std::string& templateText, const std::string& clipText,
                                 std::int32_t index, const PasteClipFields& fields,
                                 bool* took_other_fields = nullptr);
  // Whether the variable's value went into the text.
  static bool ReplaceFieldVariable(std::string& text, const std::string& name,
                                   const std::string& value);
  bool PasteClipAsFile(std::int32_t index);
  // Temporary files of paste as file that are still to be deleted (at the next paste as file
  // or at exit).
  void DeletePastedTempFiles() { pasted_temp_files_.DeleteAll(); }
  const std::vector<std::string>& PendingPastedFiles() const { return pasted_temp_files_.Paths(); }

  // The paste stack.
  void SetStackMarkerAtCurrentClip(bool fromNext);
  void SetStackMarker(std::int32_t index, bool fromNext);
  void ClearStackMarker();
  void StackPopAndPaste();
  std::string GetStackFilter();
  std::int32_t TakeNextStackClip();
  void UpdateNextStackItemText(std::int32_t index);
  static std::string MakeStackItemText(const std::string& text, const std::string& title,
                                       std::int32_t clipFormatNum);
  void ShowStackPopMessage();
  int GetStackPopDirection();
  std::int32_t GetStackMarker() const { return StackMarker; }
  const std::string& GetStackNextItemText() const { return StackNextItemText; }

  // Appending to a stored clip.
  bool DoAppendTextToClip(std::int32_t index, std::string& text);
  // The Index of the newest clip row; -1 when the table is empty.
  std::int32_t GetLastClipIndex();
  // The newest stored clip as the last clip of this run (its Index, text and kind), so the
  // commands on the last clip work after a restart; none when the table is empty.
  void RecallNewestClip();
  // The last clip as the menus name it: chosen as the paste-last commands choose it, with its
  // text read again from its row, which the clip panel may have edited since the capture; no
  // text when there is no last clip.
  void RecallNewestClipText();

  // Guarded clipboard access: retries with growing pauses, a second pass on a fresh object.
  classlib::TClipboard* SafeGetClipboardObject(int passes);
  bool kv_qvn_safe_hasformat(classlib::TClipboard*& clipboard, desktop::ClipboardFormat format,
                             int passes);
  std::string kv_qvn_safe_gettext(classlib::TClipboard*& clipboard, int passes);
  bool kv_qvn_safe_settext(classlib::TClipboard*& clipboard, const std::string& text, int passes);
  bool kv_qvn_safe_setimage(classlib::TClipboard*& clipboard, const std::string& file_name,
                            int passes);
  bool SafeSetClipboardText(const std::string& text);
  // The class library's clipboard object; null when none can be had. Tests replace it.
  std::function<classlib::TClipboard*()> ClipboardObjectSource = [this] {
    return DefaultClipboardObject();
  };
  // The one clipboard object over the desktop's clipboard, made at first use.
  classlib::TClipboard* DefaultClipboardObject();
  bool SleepTillClipTextChanges(const std::string& text, std::int64_t delay_ms);
  void SendCopyKeystroke();
  bool UpdateClipboardInfo(int mode);
  void AddClipboardTextAsClip(const std::string& text);
  void AppendClipboardTextToLastClip(const std::string& text);
  // The clip memo's selection copied as any program's copy (the monitor captures it), unless
  // the clipboard holds it already.
  void AutoCopyMemoSelection();
  const std::string& GetClipboardText() const { return ClipboardText; }
  const std::string& GetClipboardInfoText() const { return ClipboardInfoText; }
  std::uint32_t GetClipboardTextLength() const { return ClipboardTextLength; }

  // --- Formatting dialog and presets (main_form_formatting.cpp) ------------------------------
  // The formatting dialog, made at start-up (or at an earlier use) with its last settings; it is
  // also the engine that applies presets.
  formatting::TFormattingForm& FormattingForm();
  // The dialog on a text (the clip memo's formatting command); true, with the result in the
  // text, when the user accepted.
  bool ExecuteFormattingOnText(std::string& text);
  // Loads the preset and formats the text, or, without a text, the clip memo (through the
  // dialog when the option to preview formatting is on). False after an error.
  bool ApplyFormattingPreset(const std::string& preset_path, std::string* text);
  // The preset at that position of the scan; a negative position leaves the text and is true.
  bool RunFormattingPresetByIndex(int position, std::string& text);
  // The "*.preset.format" files of "PresetFormats", as the last BuildFormattingPresetMenus found.
  const KvConfigManager<>& FormattingPresets() const { return FormattingPresetScan; }
  std::string MakeConfigPath(const std::string& name) const { return ConfigDir + name; }
  std::string GetToolsDirectory() const { return ToolsDir; }
  // The dialog's "&Presets" menu from the last scan.
  void FillFormattingPresetMenu();
  // The host reads the options' custom date format.
  friend class TMainFormFormattingHost;
  // --- User tools (main_form_user_tools.cpp) ----------------------------------------------------
  // The formatting dialog's tools list, read from "Quillvane_UserTools.ini" in the configuration
  // folder with the settings, and written with them only once it has been read (so a save
  // never empties a file it did not read).
  void LoadUserTools();
  void SaveUserTools();
  bool UserToolsLoaded = false;
  // --- View layout presets (main_form_view_presets.cpp) --------------------------------------
  // The docking panels' arrangement, kept with the presets; the view places the panels by it.
  classlib::TDockingManager aqDockingManager{{{classlib::kDockGroupTree, classlib::dsLeft, true, 180},
                                              {classlib::kDockClipGrid, classlib::dsClient, true, 0},
                                              {classlib::kDockClipPanel, classlib::dsRight, true, 320}}};
  classlib::TDockingManager* DockingPart() override { return &aqDockingManager; }
  // "Band Config" of the clip grid's menu.
  classlib::TMenuItem CheckBoxItemBandBoxView{"CheckBoxItemBandBoxView", "Band Config"};
  KvConfigEntryManager ViewPresetScanner;
  std::string PresetViewsFolder() const;
  bool SaveViewPreset(const std::string& file, bool dock, bool grid, bool groupNodes);
  bool SaveDockLayout(const std::string& file);
  bool SaveGridLayout(const std::string& file);
  bool SaveGroupNodes(const std::string& file);
  bool LoadDockLayout(const std::string& file);
  bool LoadGridLayout(const std::string& file);
  bool LoadGroupNodes(const std::string& file);
  void RestoreViewPreset(const std::string& file);
  void RestoreViewPresetByIndex(int index);
  void Preset_INTERNALClick(int tag);
  void ItemPreset_SaveAsClick();
  // The "&Layouts" submenu of the main menu, made at its first use.
  classlib::TMenuItem& ItemPresets();
  GridLayout CurrentGridLayout() const;
  void ApplyGridLayout(const GridLayout& layout);
  // --- Docking panels' caption menus (main_form_dock_menus.cpp) --------------------------------
  // Each panel's caption menu keeps only the docking manager's "&Align" submenu.
  void SetupDockMenus();
  void aqDockingControl_GroupTreePopupMenuCreate(classlib::TMenuItem& menu);
  void aqDockingControl_ItemGriPopupMenuCreate(classlib::TMenuItem& menu);
  void aqDockingControl_MemoPopupMenuCreate(classlib::TMenuItem& menu);
  // Hides and disables every item of the menu's tree but the one of the tag and its sub-items.
  void HideDockMenuItemsExcept(classlib::TMenuItem& menu, int keep_tag);
  void aqDockingManagerRegister() {}
  // --- Formatting presets in the main menu (main_form_format_preset_menu.cpp) ----------------
  // "&Modify Format/Case " under "&Edit", made at its first use.
  classlib::TMenuItem& ModifyFormatCaseItem();
  void FillModifyFormatCaseMenu();
  // The preset of the scan entry on the clip memo; a tag outside the scan does nothing.
  void Item_RunFormattingPresetClick(int tag);

  // --- Clip operations: merge, split, import, CSV export and the clip menu's small commands
  // (main_form_clip_merge.cpp, main_form_clip_import.cpp, main_form_csv_export.cpp,
  // main_form_clip_visit_url.cpp) -----------------------------------------------------------
  // The export's save dialog; it starts in the configuration folder.
  desktop::FileDialogRequest SaveDialogExportClips{
      .kind = desktop::FileDialogKind::kSave,
      .title = "Export Clips to File..",
      .filter = "CSV files (*.csv)|*.csv|all files(*.*)|*.*",
      .default_ext = "csv",
      .initial_dir = {},
      .file_name = "ExportedClips.csv"};
  // Opens a web page address in the browser; tests replace it.
  std::function<bool(const std::string&)> OpenWebAddress = [](const std::string& address) {
    return Kvb_ShellOpen(address);
  };
  TMergeClipsForm& MergeClipsForm();
  TImportForm& ImportForm();
  std::string GetMergeSeparator() const;
  void ItemMergeClipsClick();
  // "merge" (the menu's merge) or "merge2" (the dialog's preview) of SelectedClipList.
  void DoGlobalClipOp(const std::string& operation);
  void TBXItemSplitClipClick();
  void DoImportClips(const std::string& start_text);
  bool ImportClipLines(std::string text, const std::string& separator,
                       const std::string& pattern);
  // A new clip row of the text in the group, marked favourite when asked.
  void ManuallyAddNewClipText(const std::string& text, const std::string& title,
                              std::int32_t group, bool favorite);
  std::string GetGroupTitle(std::int32_t index);
  void FillGroupPicker(TGroupPicker& picker, std::int32_t preferred);
  // The group's children without the virtual ones, in the engine's order.
  std::vector<TGroupPickerItem> BuildChildGroupList(std::int32_t parent);
  // Writes the CSV file; true only when all of it was written (a failure is reported once).
  bool ExportClipsToFile(const std::string& file, const std::string& where,
                         const std::string& fields, bool convert);
  bool ExportClipsUsingOptions(bool wholeDatabase, const std::string& file, std::string where);
  void ExportClipsWithDialog(bool wholeDatabase, const std::string& where);
  std::string BuildIndexInFilter() const;
  void ExportSelectedClips(bool requireTwo);
  void ItemClipVisitUrl2Click();
  // The quick-note window (main_form_quick_note.cpp), made at its first use.
  TQuickNoteForm& QuickNoteForm();
  void DoAddNoteClip();

  // --- The group tree style's font (main_form_options.cpp, main_form_group_tree_popup.cpp):
  // the options' tree font, or none for the desktop's own ------------------------------------
  std::optional<TFont> GroupTreeStyleFont;

  // --- The edit-group dialog (main_form_edit_group.cpp) ----------------------------------------
  // Made at its first use; while it shows, EditGroupFormVisible silences the hotkeys.
  TEditGroupForm& EditGroupForm();
  // The dialog filled from the values and shown modally; on OK the values as the user left them.
  bool ShowEditGroupForm(clipstore::GroupEditValues& values);

  // --- Printing clips (main_form_printing.cpp) and the menus of the clip operations and
  // printing (main_form_clip_menus.cpp) --------------------------------------------------------
  // The text print buffer: what the next text job prints.
  std::string RichEditTemp;
  void BuildClipOperationMenus();
  // The clip grid's right-click menu and the Edit menu's copy and delete commands
  // (main_form_clip_list_popup.cpp).
  classlib::TMenu PopupMenuClipList{"PopupMenuClipList", ""};
  void BuildClipListPopup();
  void PopupMenuClipListPopup();
  void DeleteItemClick();
  static bool HasPrinters(desktop::Printing* printer);
  void UpdatePrinterCaption(bool remember);
  void TBXItemConfigurePrinterClick();
  // The clip's text through the print template, or through the named paste template.
  std::string ExpandPrintTemplate(const PasteClipFields& fields, std::int32_t index,
                                  const std::string& templateName);
  void PrintClipByIndex(std::int32_t index, const std::string& templateName);
  void TBXItemGridPrintClipClick();
  void ItemPrintClick();
  void ItemTrayPrintLastClipClick();
  void PrintRichEdit(const std::string& text, const std::string& title);
  void PrintImageFile(const std::string& file, const std::string& caption);
  void SelectNewestClipOfGroupNew();
  const std::string& RememberedPrinter() const { return LastPrinterName; }
  // --- Spelling: the spell component, the clip memo watched for live spelling and the
  // spelling command over it (main_form_spelling.cpp) -------------------------------------
  // The edit control the spelling command checks; it outlives the component.
  classlib::TEditControl SpellCheckEdit;
  // Made by the constructor; it goes before the clip panel (ShutdownSpelling).
  std::unique_ptr<spell::TOrtoSpell> OrtoSpell;
  void SpellCheckItemClick();
  bool InModalSpellCheckRunning() const { return InModalSpellCheck; }
  // The text of another program's window, copied through the clipboard with the window in
  // front: its selection, else (select all) its whole text; nothing when no text came.
  std::optional<std::string> GrabWindowText(desktop::WindowHandle window);
  // The corrected text pasted back over what GrabWindowText copied, which is still selected.
  void PasteBackWindowText(desktop::WindowHandle window, const std::string& text);
  // What the clipboard held before the spelling hotkey copied from another window goes back
  // on it; after a paste, once the window has read the pasted text (or the send-key delay
  // passed without a read since the mark).
  void PutBackSavedClipboard(capture::KvClipBlob& saved, bool after_paste,
                             const ClipboardReadMark& read_mark);
  // --- Quick-paste menus: filling them, the popup loop and item actions, the hotkey actions
  // and paste-stack commands, quick actions (main_form_quick_paste*.cpp,
  // main_form_quick_actions.cpp, main_form_hotkey_actions.cpp) --------------------------------
  // The built-in groups the quick-paste menu lists.
  std::int32_t QuickGroupIndex = 6;
  std::int32_t FavoritesGroupIndex = 5;
  std::int32_t AllGroupIndex = 1;
  // The popup loop's state: the menu to show next, whether a pick wants it shown again, and
  // whether the loop waits for the last active window when it ends.
  std::string QuickPopupMenuName = "quickpop";
  bool ShowQuickPopupAgain = false;
  bool WaitForLastWindowAfterPopup = false;
  // The clip the per-clip choices menu acts on.
  std::int32_t ChoicesClipIndex = -1;
  // Thumbnails of image clips, kept across fills by generations.
  TCustomImageList ImageListExternalFiles{64, 64};
  FileThumbImageListHelperT QuickPasteThumbnails;
  // The icons of the programs clips came from, and the program path of each icon (by index).
  TCustomImageList ImageListSystem{16, 16};
  std::vector<std::string> SystemIconPaths;
  // The last window seen in front for each program: the icon a program's window shows is
  // preferred over the one its desktop entry names.
  std::map<std::string, desktop::WindowHandle> SourceIconWindows;
  // The picture list of a menu item's Images name: the program icons and the thumbnails; null
  // for lists that hold no pictures here.
  const TCustomImageList* MenuImageList(const std::string& images) const;
  // The combo's items, one per picture of its image list: "0|", "1|", ..., each with its
  // picture.
  void FillImageComboIndexes(classlib::TImageComboBox& combo) const;
  // The formatting presets as the quick-paste menu sees them; null: none are offered.
  TQuickPasteFormatting* QuickPasteFormatting = nullptr;
  // How a quick action opens a web address and starts a program (argv, never a shell); tests
  // replace them.
  std::function<void(const std::string& address)> OpenQuickActionAddress;
  std::function<void(const std::string& command, const std::string& text)> LaunchQuickActionProgram;

  // The host form of the quick-paste menus, made at first use.
  TFormQuickPaste& FormQuickPaste();
  // A per-clip choice (by its item name) on ChoicesClipIndex.
  void QuickPasteChoiceCommand(const std::string& item_name);
  bool FillQuickPaste(classlib::TMenu& menu);
  bool FillQuickPaste_GroupString(classlib::TMenu& menu, const std::string& group_list);
  void AddClipGroupToPopupMenu(const std::string& prefix, classlib::TMenu* parent,
                               classlib::TMenuItem* submenu, std::int32_t group_index,
                               std::int32_t max_count, int& counter, int mode,
                               const std::string& caption);
  struct QuickPasteClipLists {
    std::vector<std::int32_t> indexes;
    std::vector<std::string> excerpts, titles, image_keys;
  };
  // keep_last above 0 keeps only the last rows of the order (the ones a menu shows), so a
  // group of any size costs the memory of the shown rows alone.
  void BuildClipIndexList(std::int32_t group_index, QuickPasteClipLists& lists, bool want_icons,
                          bool want_thumbnails, bool want_texts, std::size_t keep_last = 0);
  struct QuickPasteChildGroups {
    std::vector<std::int32_t> indexes;
    std::vector<std::string> titles;
    std::vector<std::int32_t> image_indexes;
  };
  int BuildChildGroupList(std::int32_t group_index, QuickPasteChildGroups& groups,
                          bool include_virtual);
  bool GetGroupImageIndex(std::int32_t group_index, std::int32_t& image_index);
  static std::string MakeMenuAccelerator(int position);
  std::string CleanQuickPasteTitle(const std::string& title);
  void AddFormattingPresetItems(classlib::TMenu& menu, int& counter, const std::string& prefix);
  void AddTimeDatePasteItems(const classlib::TStringLines& lines, classlib::TMenu& menu,
                             int& counter, const std::string& prefix, int mode,
                             const std::string& caption, int image_index);
  std::int32_t GetMaxQuickPasteExcerptSize() const;
  bool ShowsApplicationIcons() const;
  static bool IsImageClipFormat(std::int32_t clip_format_num);
  std::int32_t GetSystemIconIndex(const std::string& path);
  void QuickPopupGroupPopup(classlib::TMenuItem& submenu);
  void QuickPopupGroupCloseUp(classlib::TMenuItem& submenu);

  // The popup loop and what the items do.
  void DoQuickPasteHotkey();
  void PopupMainQuickPasteMenu();
  void PopupQuickPasteMenu(const std::string& menu_name);
  void QuickPopupClick(classlib::TMenuItem* sender);
  void ShowQuickPasteClipChoices(std::int32_t clip_index, classlib::TMenuItem* sender);
  void PopupClipChoicesMenuForClip(std::int32_t clip_index);
  void PopupClipChoicesMenu();
  void AddClipToFavorites(std::int32_t clip_index);
  void QuickPopupClickFormatter(classlib::TMenuItem* sender);
  void QuickPopupClickFormatterCustom();
  void QuickPopupClickTimeDatePaste(classlib::TMenuItem* sender);
  void OnShowQuickPasteOtherActions();
  void WMTB2RightClick(classlib::TMenuItem* item);
  void TBPopupMenuTrayQuickPastePopup();
  void acTrayIconMouseDown(classlib::TTrayButton button);
  bool IsPasteFromTrayEnabled() const;
  bool IsTrayQuickPasteMenuItem(const classlib::TMenuItem* item) const;
  void SleepTillLastActiveWindow();

  // Hotkey actions and the paste stack's commands.
  void EditViewSpellClipboard();
  void CountClipboardCharacters();
  // Whether the clip row exists and lies outside the recycle bin.
  bool IsClipOutsideRecycleBin(std::int32_t index);
  // The last clip every command on it uses: the remembered one while it lies outside the
  // recycle bin, else the newest clip of "New" (whose text and kind are then remembered too).
  void EnsureNewestClipIndex();
  void PasteNewestClipAsPlainText();
  void PasteNewestClipWithTemplate();
  void ToggleClipboardMonitoring();
  int PasteClipsFromStackMarker(const std::string& condition, const std::string& separator,
                                int count, bool as_block);
  std::string GetClipExternalFileName(std::int32_t clip_index);
  void ItemClipStackMarkerStartClick();
  void ItemTrayMenu_SetStackMarkerClick();
  void ItemStackMarkerClearClick();
  void ItemClipStackMarkerPopAndPaste();
  void OnStackMarkerPasteAllAsBlock();
  void OnStackMarkerPasteAllWithTabs();
  void StackPasteAllAsBlock();
  void StackPasteAllWithTabs();
  // The Edit menu's stack marker items (main_form_stack_menus.cpp).
  void BuildStackMarkerMenuItems();

  // Quick actions: TbxSubmenuItemQuickAction, the memo toolbar's "Actions", is declared with
  // that toolbar.
  void BuildQuickActionsMenu();
  void AddQuickActionsToPopupMenu(classlib::TMenu& menu, int& counter, const std::string& prefix,
                                  int mode, const std::string& caption,
                                  const std::function<void(classlib::TMenuItem*)>& on_click,
                                  int image_index);
  void AddQuickActionItems(const classlib::TStringLines& lines, classlib::TMenuItem* root,
                           classlib::TMenuItem* parent, int number, bool accelerators,
                           const std::string& prefix, int mode,
                           const std::function<void(classlib::TMenuItem*)>& on_click);
  void RunQuickAction(int line_index, const std::string& text);
  void ExecuteQuickAction(const std::string& command, const std::string& text);
  void Item_RunQuickActionClick(classlib::TMenuItem* sender);
  void QuickPopupClickQuickAction(classlib::TMenuItem* sender);
  // --- Clip format views, the blob interrogator and the format rule editor
  // (main_form_format_views.cpp, main_form_blob_tools.cpp) ---------------------------------
  // The tool window and the rule editor live as long as the main window.
  std::unique_ptr<TClipboardBlobForm> ClipboardBlobForm;
  std::unique_ptr<TAdvancedRuleForm> AdvancedRuleForm;
  void FillBlobInfoPanel(capture::KvClipBlob& blob);
  void LoadClipViewRtfTab(capture::KvClipBlob& blob);
  void LoadClipViewHtmlSourceTab(capture::KvClipBlob& blob);
  void LoadClipViewHtmlPreviewTab(capture::KvClipBlob& blob);
  void LoadClipViewUnicodeTab(capture::KvClipBlob& blob);
  // True when the blob now holds the current clip's formats.
  bool RestoreCurrentClipBlob(capture::KvClipBlob& blob);
  void RefreshCurrentClipBlobIfStale();
  capture::KvClipBlob& GetCurrentClipBlob() { return CurrentClipBlob; }
  const std::string& GetCurrentClipText() const { return CurrentClipText; }
  const std::string& GetCurrentClipImageFile() const { return CurrentClipImageFile; }
  capture::KvClipBlob& GetCaptureClipBlob() { return CaptureBlob; }
  capture::BlobRuleSet& GetCaptureBlobRuleSet() { return CaptureBlob.getRuleSet(); }
  // Requires: n < the rule count.
  capture::BlobRule& GetCaptureBlobRule(std::size_t n) { return GetCaptureBlobRuleSet().getRule(n); }
  // The interrogator follows the clipboard or the current clip while it is visible.
  void RefreshBlobFormFromClipboard();
  void RefreshBlobFormForCurrentClip();
  // The interrogator is visible and the program is not ending.
  bool BlobFormFollows() const;
  void ItemLaunchBlobInterrogatorClick();
  void PageControlClipViewChange();
  void EmbeddedWBHtmlPreviewBeforeNavigate2(const std::string& url, bool& cancel);
  void SetupFormatViews();

  // --- File dialogs and the file-name question (main_form_file_dialogs.cpp) -----------------
  // Shows the desktop's file dialog; the chosen path, or nothing when the user cancelled.
  std::optional<std::string> RunFileDialog(const desktop::FileDialogRequest& request);
  // The open dialog of the backup to restore; it starts in the backup folder.
  desktop::FileDialogRequest OpenDialogBackups{
      .kind = desktop::FileDialogKind::kOpen,
      .title = "Select Backup file to RESTORE",
      .filter = "database backup files (*.bkp)|*.bkp|all files (*.*)|*.*",
      .default_ext = ".bkp",
      .initial_dir = {},
      .file_name = {}};
  // The file-name question of paste as file ("Filename to Use?"), made at its first use.
  TGetFilenameForm& GetFilenameForm();
  // The name in and out, whether the clip is an image; false when the user cancels.
  bool AskForPasteFilename(std::string& name, bool image);
  // --- Clip panel commands: the image view's zoom, the image clip's external file, word
  // wrap, the formatting dialog on the memo and the source-application icon list
  // (main_form_clip_panel_commands.cpp, main_form_external_file.cpp) ------------------------
  // The image sheet's toolbar and the memo's toolbar.
  classlib::TMenu TBXToolbarClipImage{"TBXToolbarClipImage", ""};
  classlib::TMenu TBXToolbarClipMemo{"TBXToolbarClipMemo", ""};
  // The memo toolbar's submenu of quick actions on the memo's text (filled with the options).
  classlib::TMenuItem& TbxSubmenuItemQuickAction =
      TBXToolbarClipMemo.Add("TbxSubmenuItemQuickAction", "Actions");
  // --- The memo toolbar's live spelling switch (main_form_inline_spell_toggle.cpp) ----------
  // The switch is the configuration's live-spelling option, saved with it in Spell.cfg.
  void TBXItemInlineSpellToggleClick();
  void UpdateInlineSpellToggle();
  bool IsLiveSpellingOn();
  void OrtoSpellConfigChanged() { UpdateInlineSpellToggle(); }
  bool WordWrapOn = true;
  // The word wrap item's check, kept by the window's saver.
  std::unique_ptr<classlib::TMenuItemCheck> word_wrap_check_;
  // The shell's small-icon (1) or large-icon (0) flag the icon indexes are asked with.
  std::int32_t SystemIconSizeFlag = 1;
  // Whether ImageListSystem is bound to the shell's icons, and their size in pixels.
  bool SystemImageListBound = false;
  std::int32_t SystemImageListPixels = 16;
  // Starts a program detached with its argument vector, never through a shell; tests
  // replace it.
  std::function<bool(const std::vector<std::string>& argv)> SpawnExternalProgram;
  void SetupClipPanelCommands();
  void UpdateImageZoomCaption();
  void ToggleImageFit();
  void TabSheetImageResize() { UpdateImageZoomCaption(); }
  void ImageEnViewZoomIn() { UpdateImageZoomCaption(); }
  void ImageEnViewZoomOut() { UpdateImageZoomCaption(); }
  void TBXItemFit100ClipImageClick() { ToggleImageFit(); }
  void WordWrapToggleItemClick();
  void ModifyFormatCaseItem2Click() { RunFormattingOnMemo(""); }
  void RunFormattingOnMemo(const std::string& preset_name);
  void SetupSystemImageList();
  std::string GetCurrentExternalFilePath() const;
  void EditExternalFile(const std::string& path);
  void ViewExternalFile(const std::string& path);
  // Opens an existing clip file with the program (the desktop's opener when blank); reports a
  // missing one.
  void OpenExternalFileWith(const std::string& program, const std::string& path);
  void CopyExternalFilePath();
  void ExploreAtExternalFile();
  void OnEditFileExternallyClick() { EditExternalFile(GetCurrentExternalFilePath()); }
  void OnViewFileClick() { ViewExternalFile(GetCurrentExternalFilePath()); }
  void OnCopyFilePathClick() { CopyExternalFilePath(); }
  void TBXItem_ExploreAtExternalFileClick() { ExploreAtExternalFile(); }
  void OpenClipImageFolder();
  void OpenFolderWithImageBrowser(const std::string& folder);
  // The argument vector that opens a file in the program an option names: the option's
  // command taken apart, each "$$1" in it replaced by the path, or the path appended as one
  // more argument; without a program, the desktop's opener on the path.
  static std::vector<std::string> ExternalProgramArgv(const std::string& program,
                                                      const std::string& path);

  // --- Accessors -----------------------------------------------------------------------------
  bool GetInitialized() const { return Initialised; }
  classlib::TDateTime GetCurrentDateTime() const;
  bool Terminating() const { return WantsQuit; }
  const std::string& AppDirectory() const { return AppDir; }
  const std::string& ConfigDirectory() const { return ConfigDir; }
  bool SingleInstanceRefused() const { return instance_refused_; }
  std::int32_t ErrorBoxes() const { return ErrorBoxCount; }
  std::uint32_t DbErrorRetries() const { return DbErrorRetryCount; }
  std::uint32_t DbErrorGiveUps() const { return DbErrorGiveUpCount; }
  bool WantsToQuit() const { return WantsQuit; }
  bool IsSessionEnding() const { return SessionEnding; }
  bool IsStartupComplete() const { return StartupComplete; }
  desktop::Platform& Platform() const { return platform_; }

  // The process's end at once with a status (the database that cannot be opened); tests
  // replace it.
  std::function<void(int status)> ExitProcess;

  // MainFormSettingsFields.
  classlib::TDateTime& LastRecycleMoveTimeField() override { return LastRecycleMoveTime; }
  classlib::TDateTime& LastBackupMoveTimeField() override { return LastBackupMoveTime; }
  classlib::TDateTime& LastClipboardMoveTimeField() override { return LastClipboardMoveTime; }
  classlib::TDateTime& LastClipboardMoveTime2Field() override { return LastClipboardMoveTime2; }
  std::string& LastPrinterNameField() override { return LastPrinterName; }
  std::uint32_t& ClipsAddedTotalField() override { return ClipsAddedTotal; }
  std::uint32_t& ClipsAddedBytesTotalField() override { return ClipsAddedBytesTotal; }
  std::uint32_t& ImagesStoredTotalField() override { return ImagesStoredTotal; }
  std::uint32_t& ImagesStoredBytesTotalField() override { return ImagesStoredBytesTotal; }
  std::uint32_t& ClipEventsTriggeredTotalField() override { return ClipEventsTriggeredTotal; }
  std::uint32_t& PasteCountTotalField() override { return PasteCountTotal; }
  std::int32_t& LastNoteGroupIdField() override { return LastNoteGroupId; }

  // The view's parts.
  classlib::TMenuItem* MainMenuPart() override { return &MainMenuToolbar; }
  classlib::TStatusBar* StatusBarPart() override { return &StatusBar; }
  classlib::TTrayIcon* TrayIconPart() override { return &acTrayIcon; }
  classlib::TDBGrid* GridPart() override { return &tvClips; }
  classlib::TEdit* SearchBoxPart() override { return &Item_QuickSearchEdit; }
  classlib::TComboBox* SearchChoicesPart() override { return &SearchComboBoxFaveItem; }

 private:
  void SetupConfigFolders();
  void SetIniFileLocation();
  void TakeSingleInstanceLock();
  void BuildMenus();
  void SetupTrayIcon();
  void SetupToast();
  // The capture's components in their design state: the monitor out of the chain, the two
  // timers stopped, the sound players empty.
  void SetupCapture();
  // The clip panel's design: empty and disabled, on the text tab.
  void SetupClipPanel();
  // The spell component and the Edit menu's Spellcheck; then its dictionary folders and
  // files, and the clip memo watched.
  void SetupSpelling();
  void SetupSpellDictionaries();
  // The memo toolbar's live spelling switch, checked as the loaded configuration says.
  void SetupInlineSpellToggle();
  // Unregisters the clip memo and frees the component.
  void ShutdownSpelling();
  // The clip table's events and the panel's change events, once the store is open.
  void BindClipTableEvents();
  // The clip the clause selects (its Index, text and kind) as the last clip; nothing changes
  // when it selects no row.
  void RecallClipAsNewest(const std::string& row_clause);
  void WMClose(classlib::TMessage& message);
  void WMUser(classlib::TMessage& message);
  void WMQueryEndSession(classlib::TMessage& message);
  void WMEndSession(classlib::TMessage& message);
  // "message" of the start-up: an information message only with CheckBoxShowStartupMessages.
  void StartupMessage(const std::string& text);
  // Notes a step for the simulated desktop's trace.
  void Trace(const std::string& step) const { platform_.Trace(step); }

  desktop::Platform& platform_;
  TOptionsForm* options_ = nullptr;  // the options dialog, made after the main window
  bool options_destroyed_ = false;   // it may go first: the log then stops echoing into it
  // The components the main window's saver names, and the quick-note form's saver until
  // that form exists.
  classlib::TComponents main_components_;
  // --- Stand-ins for what the main window's saver keeps that is no component of its own: the
  // menus' check marks and the export dialog's folder (main_form_saved_links.cpp) -----------
  classlib::TPropertyLink band_box_link_{"CheckBoxItemBandBoxView"};
  classlib::TPropertyLink on_top_link_{"Item_OnTopToggle"};
  classlib::TPropertyLink export_dialog_link_{"SaveDialogExportClips"};
  // The quick-note window's favourite box: kept here until the window exists, then its own.
  classlib::TPropertyLink quick_note_fave_link_{"CheckBoxMarkQuickAddAsFave"};
  bool quick_note_fave_ = true;
  void RegisterSavedComponents();
  // A quick-note window just made takes the saved size and favourite box, and the saver keeps
  // the window's own size from then on.
  void AdoptQuickNoteSettings(TQuickNoteForm& form);
  // View > "Band Config" (main_form_view_presets.cpp), owned by its menu; it shows
  // CheckBoxItemBandBoxView's state.
  void AddBandConfigMenuItem();
  // The one place the menu item takes CheckBoxItemBandBoxView's check.
  void ShowBandConfigCheck();
  classlib::TMenuItem* band_config_menu_item_ = nullptr;
  classlib::TFormPlacement quick_note_placement_;
  std::unique_ptr<classlib::TrsPropSaver> quick_note_saver_;
  std::unique_ptr<TSettingsSavers> savers_;
  std::optional<os::InstanceLock> instance_lock_;
  bool instance_refused_ = false;
  // Listened on while the lock is held (so it goes first); rung by later starts.
  std::optional<os::InstanceDoorbell> doorbell_;
  void ListenForLaterStarts(const std::string& folder, const std::string& key);
  void OnSessionEvent(desktop::Platform::SessionEvent event);
  bool quit_requested_ = false;
  // The display went away and the last save has run (EndWithoutDisplay).
  bool display_lost_ = false;
  // The clip store and the main window's side of it (mainwindow/database/).
  class ClipStoreHostImpl;
  std::unique_ptr<ClipStoreHostImpl> clip_store_host_;
  std::unique_ptr<clipstore::ClipStore> clip_store_;

  // The formatting dialog and its host (main_form_formatting.cpp).
  std::unique_ptr<TMainFormFormattingHost> formatting_host_;
  std::unique_ptr<formatting::TFormattingForm> formatting_form_;
  // Keeps the dialog's last settings in the settings file.
  std::unique_ptr<classlib::TrsPropSaver> formatting_saver_;
  KvConfigManager<> FormattingPresetScan;
  // The presets of the quick-paste menu, given to it with the formatting dialog.
  std::unique_ptr<TMainFormQuickPasteFormatting> quick_paste_presets_;

  // --- Program-wide state --------------------------------------------------------------------
  bool Initialised = false;
  bool StartupComplete = false;
  bool StartupPending = true;
  bool OptionsFormReady = false;
  bool WantsQuit = false;
  bool SessionEnding = false;
  bool MonitoringOn = true;
  bool IgnoreCapture = false;
  bool CaptureBusy = false;
  bool InModalSpellCheck = false;
  bool PortableMode = false;
  std::string AppDir;
  std::string ConfigDir;
  // Settings and seed files that could not be copied in; logged once the log is open.
  std::vector<std::string> FailedConfigCopies;
  std::string ToolsDir;
  std::string DatabaseTempDir;
  std::int32_t ErrorBoxCount = 0;
  // ErrorBoxCount as the database began to open: a start-up step's failure after a box of
  // this start-up is logged without another box.
  std::int32_t StartupErrorBoxMark = 0;
  std::uint32_t LastClipEventClock = 0;
  // Whether a change notice is a copy or what the clipboard held before the watch began.
  ClipboardJoin CaptureJoin;
  std::int32_t MaxExcerptSize = 100;
  std::int32_t ReestablishPeriodMinutes = 1;
  classlib::TDateTime LastRecycleMoveTime;
  classlib::TDateTime LastBackupMoveTime;
  classlib::TDateTime LastClipboardMoveTime;
  classlib::TDateTime LastClipboardMoveTime2;
  std::uint32_t ClipEventsTriggeredCount = 0, ClipEventsProcessedCount = 0,
                ClipEventsDuplicateCount = 0, ClipEventsIgnoreCount = 0,
                ClipEventsTooBigCount = 0, ClipEventsExceptionCount = 0, ClipsAddedCount = 0,
                ClipsAddedBytes = 0, ImagesStoredCount = 0, ImagesStoredBytes = 0,
                PasteCount = 0, DbErrorRetryCount = 0, DbErrorGiveUpCount = 0;
  std::uint32_t ClipsAddedTotal = 0, ClipsAddedBytesTotal = 0, ImagesStoredTotal = 0,
                ImagesStoredBytesTotal = 0, ClipEventsTriggeredTotal = 0, PasteCountTotal = 0;
  bool TrayIconUpdatePending = false;
  classlib::TTrayButton TrayClickButton = classlib::TTrayButton::kLeft;
  std::int32_t TrayClickX = 0;
  std::int32_t TrayClickY = 0;
  bool ApplyAppearanceOnActivate = true;
  bool ShellHookActive = false;
  bool OwnWindowInFront = false;
  std::uint32_t WorkingSetTrimCount = 0;
  // The desktop's moment of the click that may become a double click's first; none when idle.
  std::optional<std::uint32_t> TrayClickTick;
  // Stand-ins for a desktop without a double-click interval; otherwise both are that interval,
  // so a second click within it always comes before the single click's menu.
  std::int32_t TrayClickDelay = 300;
  std::int32_t TrayDoubleClickWindow = 500;
  std::int32_t StackMarker = -1;
  std::int32_t LastClipIndex = -1;
  std::int32_t currentClipIndex = 0;
  std::int32_t LastNoteGroupId = -1;
  std::string LastPrinterName;
  std::string CurrentClipCaption;
  std::string CurrentGroupTitle;
  // --- Clipboard capture's state -------------------------------------------------------------
  std::uint32_t LastCaptureHash = 0;
  std::string LastCaptureKind;
  std::string LastCaptureDescription;
  std::set<desktop::WindowHandle> ReestablishedWindows;
  std::string LoadedCaptureSoundFile;
  std::string LoadedUtilitySoundFile;
  // The source window's record: the last foreign window in front and its program.
  capture::LastActiveWindowInfo SourceWindow;
  desktop::WindowHandle LastActiveWindow = desktop::kNoWindow;
  desktop::WindowHandle PreviousForegroundWindow = desktop::kNoWindow;
  std::string PreviousAppFileName;
  std::uint32_t AppChangeClock = 0;
  std::string CopyActiveWindowHint;
  std::string LastAppInfoText;
  // --- The clip panel's state ----------------------------------------------------------------
  bool ClipIsLoadingFlag = false;
  bool ClipIsDirtyFlag = false;
  // The memo changed the row's text since it was loaded or last written.
  bool ClipTextEditedFlag = false;
  bool ModificationStampedFlag = false;
  bool SavingClipFlag = false;
  bool ClipFocusChangePending = false;
  bool IgnoreMemoChange = false;
  bool AddingClipFlag = false;
  bool ClipBlobNeedsLoad = false;
  std::int32_t CurrentClipFormatNum = 0;
  std::string CurrentClipBlobInfo;
  std::string CurrentClipFormats;
  std::string CurrentClipFileList;
  std::string CurrentClipText;
  std::string CurrentMemoText;
  std::string CurrentClipImageFile;
  std::string ClipViewMode = "text";
  std::string LastAddedClipText;
  // The database error gate.
  std::uint32_t LastDbErrorTick = 0;
  std::uint32_t DbErrorBurstCount = 0;
  // The clip list's filter state.
  std::string QuickFilterText;
  std::string QuickFilterSql;
  std::string FilterSql;
  std::string FallbackFilterSql;
  bool FilterUpdatePending = false;
  bool FilterUpdateKeepPosition = false;
  bool ClearSelectionAfterFilter = false;
  std::int32_t RememberedGridRow = -1;
  bool GridRefreshPending = false;
  std::vector<std::int32_t> SelectedClipIndexes;
  std::uint32_t FilterUpdateRuns = 0;
  // The clip list's narrowing refilter: the search text, group condition and whole condition
  // the table's filter was last built from, so that a narrower search tests only the rows in
  // view. Empty condition: no such build.
  std::string NarrowingQuickText;
  std::string NarrowingGroupFilter;
  std::string NarrowingFilterSql;
  // The table's filter may be built from the last one: same group, a narrower search, the
  // same condition still on the table.
  bool RefilterNarrows(const dbc::TLEDRATable& table, const std::string& group_filter) const;
  // The memo's highlighting.
  std::string MemoHighlightText;
  bool MemoHasHighlightMarks = false;
  void SetupClipList();
  // The clip store's clip table, and the grid bound to it; null before the store exists.
  dbc::TLEDRATable* ClipTable() const;
  void BindClipGrid();
  // The start-up's enabling of the clip and group data sources, which come with the store.
  void EnableClipStoreDataSources();
  // --- Pasting's state ------------------------------------------------------------------------
  // One paste at a time: a paste pumps messages while it waits for the target window, and a
  // command that arrives then must not start a second one.
  bool PasteRunning = false;
  std::string StackNextItemText;
  std::string ClipboardText;
  std::uint32_t ClipboardTextLength = 0;
  std::string ClipboardInfoText;
  PastedTempFiles pasted_temp_files_;
  std::unique_ptr<classlib::TClipboard> clipboard_object_;
  std::unique_ptr<capture::TPushKeys> push_keys_;
  // The quick-paste menus' host form, made at first use.
  std::unique_ptr<TFormQuickPaste> form_quick_paste_;
  // The interrogator's view of the main window.
  std::unique_ptr<TClipboardBlobHost> blob_form_host_;
  // Runs work on the clipboard object with the retries of the guarded access; the failure text
  // is reported when every try raised.
  bool RunGuardedClipboardWork(classlib::TClipboard*& clipboard, int passes,
                               const std::function<void(classlib::TClipboard&)>& work,
                               const std::string& failure_text);
  // The frame of the paste's clipboard writers: captures suppressed, the write, its sound,
  // counts and clock, and a failure shown under the writer's tag. False when the write failed.
  // A new clip row's fields, counts and blob (AddClipAdvanced's new-clip branch); a row is
  // appended first unless appended says one is.
  void AddClipRowFields(bool appended, const std::string& clip_text, std::uint32_t hash,
                        std::int32_t data_size, std::int32_t clip_format_num,
                        const std::string& title, std::int32_t file_count,
                        const std::string& file_list, capture::KvClipBlob* blob,
                        bool& blob_stored);
  // The time allowed for the target window and for a copy keystroke's text, as the option holds it.
  std::int64_t SendkeyDelayOptionMs() const;
  bool RunPasteWriteFrame(const std::string& tag, const std::string& other_failure_text,
                          const std::function<bool()>& write);
  // --- Global hotkeys' private state (main_form_hotkeys.cpp) ---------------------------------
  // True while a hotkey action runs: a second press beeps instead.
  bool HotkeyBusy = false;
  // Ties the desktop's hotkeys to this window and lets them all go with it.
  class HotKeyBinding {
   public:
    ~HotKeyBinding() { Release(); }
    void Bind(desktop::THotKeyManager& manager, desktop::THotKeyManager::THotKeyPressed handler);
    void Release();

   private:
    desktop::THotKeyManager* manager_ = nullptr;
  };
  HotKeyBinding hotkey_binding_;
  // The clip operations' dialogs, made at their first use.
  std::unique_ptr<TMergeClipsForm> merge_clips_form_;
  // The selected clips' texts as the menu's merge read them: the dialog's preview, run at each
  // change of the separator or order, joins these instead of reading every row again.
  std::vector<std::string> merge_texts_;
  std::unique_ptr<TImportForm> import_form_;
  std::unique_ptr<TQuickNoteForm> quick_note_form_;
  std::unique_ptr<TEditGroupForm> edit_group_form_;
  // The file-name question of paste as file (main_form_file_dialogs.cpp).
  std::unique_ptr<TGetFilenameForm> get_filename_form_;
  // ManuallyAddNewClipText with the group's title already known; written_here marks a text the
  // person wrote in this program (a note), whose keystroke script may then be typed.
  void AddClipTextRow(const std::string& text, const std::string& title, std::int32_t group,
                      const std::string& group_title, bool favorite, bool written_here);
  void AddGroupPickerChildren(std::vector<TGroupPickerItem>& items, std::int32_t parent,
                              const std::string& prefix, std::set<std::int32_t>& visited);
  // The update check's record.
  classlib::TDateTime LastUpdateCheckStarted;
  classlib::TDateTime LastUpdateHandOver;
  bool LastUpdateCheckWasBuiltIn = false;
};

}  // namespace mainwindow
