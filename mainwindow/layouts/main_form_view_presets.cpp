// View layout presets: saving the docking panels, the clip grid's view and the group tree's
// open nodes as a named preset in "PresetViews", restoring them, the "Last" preset of the exit
// and start-up, and the "&Layouts" menu.
#include <algorithm>

#include "mainwindow/form/main_form.h"
#include "mainwindow/layouts/view_layout.h"
#include "mainwindow/layouts/view_preset_files.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/exception.h"

namespace mainwindow {
namespace {

constexpr int kPresetImageIndex = 28;
constexpr int kSaveAsImageIndex = 25;
// The grid's first two columns (Index, ParentId) are the program's own: code reads a row's
// clip Index from column 0, so a layout never moves or shows them.
constexpr std::size_t kFixedGridColumns = 2;

// Runs a save or restore step; a failure is reported once (the tagged text with a box for the
// class library's errors, the plain text for others) and ends the sequence.
bool RunPresetStep(TMainForm& form, const char* code, const char* other_text,
                   const std::function<void()>& step) {
  // The class library's errors are caught first so that their own message reaches the tagged text;
  // the general handler after it has only the caller's fixed text to show.
  try {
    step();
    return true;
  } catch (const classlib::Exception& error) {
    form.ShowStatusMessageError(std::string("Error ") + code + ": " + error.what(), true, false,
                                false);
  } catch (const std::exception&) {
    form.ShowStatusMessageError(other_text, false, false, false);
  }
  return false;
}

}  // namespace

// Nothing is put between ConfigDir and the folder name, so ConfigDir has to end with a delimiter.
// The result ends with one too, and callers append a bare file name.
std::string TMainForm::PresetViewsFolder() const { return ConfigDir + "PresetViews/"; }

// The state lives in companion files named after the preset file plus a suffix. A part that isn't
// wanted has its companion deleted, so saving over a preset with fewer parts leaves no old layout
// for RestoreViewPreset to pick up. With all three flags false the preset file and its companions
// are deleted, which is how a preset is removed.
bool TMainForm::SaveViewPreset(const std::string& file, bool dock, bool grid, bool groupNodes) {
  RunPresetStep(*this, "EX50", "Error saving preset settings.", [&] {
    if (dock || grid || groupNodes) {
      WritePresetFile(file, kPresetMarkerText);
    } else {
      DeletePresetFile(file);
    }
    // Each companion reports its own failure; only deleting an unwanted one ends the save.
    if (dock) {
      SaveDockLayout(file);
    } else {
      DeletePresetFile(file + kDockSuffix);
    }
    if (grid) {
      SaveGridLayout(file);
    } else {
      DeletePresetFile(file + kGridSuffix);
    }
    if (groupNodes) {
      SaveGroupNodes(file);
    } else {
      DeletePresetFile(file + kGroupNodesSuffix);
    }
  });
  return true;
}

bool TMainForm::SaveDockLayout(const std::string& file) {
  RunPresetStep(*this, "EX51", "Error saving docking settings.", [&] {
    WritePresetFile(file + kDockSuffix, DockLayoutText(DockLayout{aqDockingManager.Panels()}));
  });
  return true;
}

bool TMainForm::SaveGridLayout(const std::string& file) {
  RunPresetStep(*this, "EX52", "Error saving grid settings.", [&] {
    WritePresetFile(file + kGridSuffix, GridLayoutText(CurrentGridLayout()));
  });
  return true;
}

bool TMainForm::SaveGroupNodes(const std::string& file) {
  RunPresetStep(*this, "EX53", "Error saving the group tree's open nodes.", [&] {
    // The tree's state has to be saved before the options form's memo is read, or the lines would
    // be those of an earlier save. Without an options form the companion is written with no lines.
    SaveGroupTreeState();
    const classlib::TStringLines lines =
        options_ != nullptr ? options_->MemoOpenTreeNodes.Lines() : classlib::TStringLines{};
    WritePresetFile(file + kGroupNodesSuffix,
                    GroupNodeLinesText(std::vector<std::string>(lines.begin(), lines.end())));
  });
  return true;
}

bool TMainForm::LoadDockLayout(const std::string& file) {
  const std::optional<std::string> text = ReadPresetFile(file + kDockSuffix);
  if (!text) return false;
  aqDockingManager.LoadPanels(ParseDockLayout(*text).Panels);
  return true;
}

bool TMainForm::LoadGridLayout(const std::string& file) {
  const std::optional<std::string> text = ReadPresetFile(file + kGridSuffix);
  if (!text) return false;
  ApplyGridLayout(ParseGridLayout(*text));
  // The check mark is copied from the settings just applied. Going through
  // CheckBoxItemBandBoxViewClick instead would force filtering and grouping to the same value: a
  // preset with groupbybox 1 and columnfiltering 0 would end up with filtering on.
  CheckBoxItemBandBoxView.Checked = tvClips.ViewSettings().GroupByBox;
  ShowBandConfigCheck();
  return true;
}

bool TMainForm::LoadGroupNodes(const std::string& file) {
  const std::optional<std::string> text = ReadPresetFile(file + kGroupNodesSuffix);
  if (!text) return false;
  // Collapsing first closes nodes that are open now but not in the preset. The memo must hold the
  // preset's lines before RestoreGroupTreeState runs.
  cxDBTreeListGroups.FullCollapse();
  if (options_ != nullptr) {
    const std::vector<std::string> lines = ParseGroupNodeLines(*text);
    options_->MemoOpenTreeNodes.SetLines(classlib::TStringLines(lines.begin(), lines.end()));
  }
  RestoreGroupTreeState();
  return true;
}

// The loaders' results are not looked at: a part without a companion stays as it is and the next
// one still runs. An exception ends the sequence, so a failure in the docking part leaves the grid
// and the tree untouched.
void TMainForm::RestoreViewPreset(const std::string& file) {
  RunPresetStep(*this, "EX54", "Error restoring view settings.", [&] {
    LoadDockLayout(file);
    LoadGridLayout(file);
    LoadGroupNodes(file);
  });
}

void TMainForm::RestoreViewPresetByIndex(int index) {
  // An index is a position in the scanner's current entries, so it holds only until the next scan.
  // The check also turns away the -1 that the separator and "Save As.." carry as Tag.
  if (index < 0 || index >= ViewPresetScanner.getEntryCount()) return;
  RestoreViewPreset(ViewPresetScanner.getEntry(index).getFilePath());
}

void TMainForm::SaveLastViewPreset() {
  Trace("TMainForm::SaveLastViewPreset");
  // Leaving out the group nodes also deletes a node companion of Last.preset, so going back to it
  // does not touch the group tree.
  SaveViewPreset(PresetViewsFolder() + "Last.preset", true, true, false);
}

void TMainForm::ItemPreset_LastClick() {
  Trace("TMainForm::ItemPreset_LastClick");
  RestoreViewPreset(PresetViewsFolder() + "Last.preset");
}

classlib::TMenuItem& TMainForm::ItemPresets() {
  if (classlib::TMenuItem* item = MainMenuToolbar.Find("ItemPresets")) return *item;
  const std::size_t help = MainMenuToolbar.IndexOf("HelpMenu");
  classlib::TMenuItem& menu = MainMenuToolbar.Insert(help, "ItemPresets", "&Layouts");
  // The design's content until start-up fills the menu.
  menu.Add("Preset_INTERNAL", "__INTERNAL");
  menu.Add("ItemPresetSeparator", "-");
  menu.Add("ItemPreset_SaveAs", "Save As..", [this] { ItemPreset_SaveAsClick(); });
  return menu;
}

void TMainForm::FillViewPresetMenu() {
  Trace("TMainForm::FillViewPresetMenu");
  ViewPresetScanner.setSearchPattern("*.preset", false, true);
  ViewPresetScanner.setSearchFolder(PresetViewsFolder());
  ViewPresetScanner.findFiles(true);
  classlib::TMenuItem& menu = ItemPresets();
  while (!menu.Items().empty()) menu.RemoveAt(0);
  // Each item goes in at the top, so entries 0, 1, 2 appear as 2, 1, 0. A duplicate name is
  // skipped without renumbering: if entry 1 is one, the items keep 0 and 2, still the right
  // positions for RestoreViewPresetByIndex.
  for (int i = 0; i < ViewPresetScanner.getEntryCount(); ++i) {
    const ConfigEntry& entry = ViewPresetScanner.getEntry(i);
    if (entry.isDuplicateName()) continue;
    classlib::TMenuItem& item = menu.Insert(0, "Preset_" + std::to_string(i),
                                            entry.getDisplayName());
    item.Tag = i;
    item.ImageIndex = kPresetImageIndex;
    item.OnClick = [this, i] { Preset_INTERNALClick(i); };
  }
  menu.Add("ItemPresetSeparator", "-").Tag = -1;
  classlib::TMenuItem& save_as =
      menu.Add("ItemPreset_SaveAs", "Save As..", [this] { ItemPreset_SaveAsClick(); });
  save_as.Tag = -1;
  save_as.ImageIndex = kSaveAsImageIndex;
}

void TMainForm::Preset_INTERNALClick(int tag) { RestoreViewPresetByIndex(tag); }

void TMainForm::ItemPreset_SaveAsClick() {
  TPresetSaveForm form(Views(), Loop());
  form.ConfigSaveDialog = &platform_.FileDialogAccess();
  form.Save = [this](const std::string& file, bool dock, bool grid, bool nodes) {
    SaveViewPreset(file, dock, grid, nodes);
  };
  form.InitialFolder = PresetViewsFolder();
  SuspendStayOnTop();
  form.ShowModal();
  ResumeStayOnTop();
  // The dialog may have added presets or, with its boxes cleared, deleted some; the new scan
  // brings the items and their indexes back in step with the folder.
  FillViewPresetMenu();
}

void TMainForm::AddBandConfigMenuItem() {
  classlib::TMenuItem* view = MainMenuToolbar.Find("ViewMenu");
  if (view == nullptr) return;
  // The menu shows the window's one "Band Config" state; a click changes it and runs its handler.
  classlib::TMenuItem& item = view->Add("ItemBandConfig", CheckBoxItemBandBoxView.Caption());
  item.AutoCheck = true;
  // The handler holds a reference to the item, so the item must stay alive and in place for as
  // long as it can be clicked.
  item.OnClick = [this, &item] {
    CheckBoxItemBandBoxView.Checked = item.Checked;
    CheckBoxItemBandBoxViewClick();
  };
  band_config_menu_item_ = &item;
}

void TMainForm::ShowBandConfigCheck() {
  if (band_config_menu_item_ != nullptr) {
    band_config_menu_item_->Checked = CheckBoxItemBandBoxView.Checked;
  }
}

void TMainForm::CheckBoxItemBandBoxViewClick() {
  ShowBandConfigCheck();
  // Before start-up is done only the menu's mark follows the check box. After that the one state
  // drives three grid settings, changed in a copy of the current ones so that sorting and filter
  // are kept.
  if (!Initialised) return;
  const bool on = CheckBoxItemBandBoxView.Checked;
  classlib::TGridViewSettings settings = tvClips.ViewSettings();
  settings.GroupByBox = on;
  settings.ColumnFiltering = on;
  settings.ColumnGrouping = on;
  tvClips.SetViewSettings(std::move(settings));
}

GridLayout TMainForm::CurrentGridLayout() const {
  GridLayout layout;
  layout.View = tvClips.ViewSettings();
  const std::vector<classlib::TGridColumn>& columns = tvClips.Columns();
  for (std::size_t i = kFixedGridColumns; i < columns.size(); ++i) {
    layout.Columns.push_back({columns[i].FieldName, columns[i].Visible, columns[i].Width});
  }
  return layout;
}

// Rebuilds the column list in the stored order. With grid columns Index, ParentId, A, B, C and
// stored C, X, A, C the result is Index, ParentId, C, A, B: X matches no column, the second C
// finds its column taken, and B, which the layout doesn't know, goes last with its current
// visibility and width.
void TMainForm::ApplyGridLayout(const GridLayout& layout) {
  std::vector<classlib::TGridColumn> columns = tvClips.Columns();
  std::vector<classlib::TGridColumn> ordered(columns.begin(),
                                             columns.begin() + std::min(kFixedGridColumns,
                                                                        columns.size()));
  std::vector<bool> taken(columns.size(), false);
  // The stored order first (fields the grid has, each once), then the grid's other columns.
  for (const GridColumnState& stored : layout.Columns) {
    for (std::size_t i = kFixedGridColumns; i < columns.size(); ++i) {
      if (taken[i] || columns[i].FieldName != stored.FieldName) continue;
      taken[i] = true;
      classlib::TGridColumn column = columns[i];
      column.Visible = stored.Visible;
      column.Width = stored.Width;
      ordered.push_back(column);
    }
  }
  for (std::size_t i = kFixedGridColumns; i < columns.size(); ++i) {
    if (!taken[i]) ordered.push_back(columns[i]);
  }
  tvClips.BeginUpdate();
  tvClips.SetColumns(std::move(ordered));
  tvClips.SetViewSettings(layout.View);
  tvClips.EndUpdate();
}

}  // namespace mainwindow
