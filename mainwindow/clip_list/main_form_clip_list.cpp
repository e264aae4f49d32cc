// TMainForm's clip grid: its columns and bindings, the quick search box's handlers, the
// focus and selection after a refilter, and row colours.
#include <algorithm>
#include <string>

#include "clipstore/clip_store.h"
#include "mainwindow/clip_list/unreadable_clip_text.h"
#include "dbengine/components/table_component.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/field.h"
#include "util/kv_text.h"

namespace mainwindow {
namespace {

// Connects the clip grid, the search boxes and their timers to the form, and decides which row has
// focus once the listed rows change. A change in the search box stores the trimmed text, remembers
// the focused row and starts a delayed refilter instead of filtering at each key.
// TryToFixGridSelectionFocusing then picks a row and reports it through ClipFocusChanged. Most
// event handlers do nothing until Initialised is set.
constexpr std::uint32_t kWmUser = 0x0400;
constexpr std::uint64_t kFocusSearchMessage = 445;
constexpr int kSearchChangeDelayMs = 400;
constexpr int kEmptyClearDelayMs = 100;
constexpr std::uint32_t kHighlightDelayMs = 250;

// Reads a grid cell as a number. A missing cell, text without a leading number and a value too
// large for int all give -1, which the callers treat as no clip.
std::int32_t IndexOf(const std::optional<std::string>& cell) {
  if (!cell) return -1;
  try {
    return std::stoi(*cell);
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

void TMainForm::SetupClipList() {
  // The order matters: other methods read the clip's Index as column 0 and its ParentId as column
  // 1 by position.
  tvClips.SetColumns({{"Index", "ID", false},
                      {"ParentId", "ParentId", false},
                      {"Title", "Title", true},
                      {"ClipText", "Clip Text", true},
                      {"Application", "Application", true},
                      {"CreationDateTime", "Created", true}});
  tvClips.OnSelectionChanged = [this](classlib::TDBGrid&) { tvClipsSelectionChanged(); };
  tvClips.OnCellDblClick = [this](classlib::TDBGrid&, int, int) { tvClipsDblClick(); };
  tvClips.OnViewRowsChanged = [this](classlib::TDBGrid&) { tvClipsViewRowsChanged(); };
  // Raised while the list paints: the status line and the log only, never a box.
  tvClips.OnReadError = [this](classlib::TDBGrid&, int row, const std::string& field,
                               const std::string& message) {
    ShowStatusMessageError(UnreadableClipText("EX70", row, field, message), false, false, false);
  };
  tvClips.OnGetContentStyle = [this](classlib::TDBGrid&, int row,
                                     classlib::TGridContentStyle& style) {
    tvClipsStylesGetContentStyle(row, style);
  };
  Item_QuickSearchEdit.OnChange = [this](classlib::TComponent&) { Item_QuickSearchEditChange(); };
  Item_QuickSearchEdit.OnKeyPress = [this](classlib::TEdit&, char& key) {
    Item_QuickSearchEditKeyPress(key);
  };
  TBXEditItemMemoHighlight.OnChange = [this](classlib::TComponent&) {
    TBXEditItemMemoHighlightChange();
  };
  TBXEditItemMemoHighlight.OnKeyPress = [this](classlib::TEdit&, char& key) {
    TBXEditItemMemoHighlightKeyPress(key);
  };
  // Both timers are set up disabled, so neither fires before a handler starts it.
  TimerFilterUpdate.SetEnabled(false);
  TimerFilterUpdate.SetInterval(500);
  TimerFilterUpdate.SetOnTimer([this] { TimerFilterUpdateTimer(); });
  TimerHighlightMemo.SetEnabled(false);
  TimerHighlightMemo.SetInterval(kHighlightDelayMs);
  TimerHighlightMemo.SetOnTimer([this] { TimerHighlightMemoTimer(); });
}

// Points into the store, which keeps ownership. It is null without a store, and a non-null table
// may still be closed, so callers test Active() as well.
dbc::TLEDRATable* TMainForm::ClipTable() const {
  return clip_store_ ? &clip_store_->TableClips : nullptr;
}

void TMainForm::BindClipGrid() {
  classlib::TDataSource* source = clip_store_ ? &clip_store_->DataSourceClips : nullptr;
  // Setting the source only when it differs makes repeated calls harmless to the grid's state.
  // Without a store the grid is unbound.
  if (tvClips.GridDataSource() != source) tvClips.SetDataSource(source);
}

void TMainForm::EnableClipStoreDataSources() {
  if (!clip_store_) return;
  clip_store_->DataSourceClips.SetEnabled(true);
  clip_store_->DataSourceGroups.SetEnabled(true);
  BindClipGrid();
  BindGroupTree();
}

// Rebuilds the list from the grid's selection and returns its first entry, or -1 for no selection.
// A row whose Index cannot be read still adds -1, so the list has one entry per selected row.
std::int32_t TMainForm::CollectSelectedClipIndexes() {
  SelectedClipIndexes.clear();
  for (const int row : tvClips.SelectedRows()) {
    SelectedClipIndexes.push_back(IndexOf(tvClips.CellValue(row, 0)));
  }
  return SelectedClipIndexes.empty() ? -1 : SelectedClipIndexes.front();
}

// Tries three places in turn: the wanted clip, the remembered row if keep_position is set, then
// the present selection or a default row. Each way out calls ClipFocusChanged once, after the
// selection is settled.
void TMainForm::TryToFixGridSelectionFocusing(std::int32_t clip_index, bool keep_position) {
  dbc::TLEDRATable* table = ClipTable();
  const bool table_open = table != nullptr && table->Active();
  if (clip_index >= 0 && table_open &&
      table->Locate("Index", classlib::TVariant(std::to_string(clip_index)), 0)) {
    const int focused = tvClips.FocusedRow();
    // Locate moves the table's record; this checks that the grid's focus went along to the same
    // clip. If it did not, or the row cannot be shown, the later steps decide.
    if (focused >= 0 && IndexOf(tvClips.CellValue(focused, 0)) == clip_index) {
      tvClips.ClearSelection();
      tvClips.SelectRow(focused, true);
      tvClips.MakeVisible(focused);
      if (tvClips.IsRowVisible(focused)) {
        ClipFocusChanged();
        return;
      }
    }
  }
  const int rows = tvClips.RowCount();
  if (keep_position && RememberedGridRow != -1 && rows > 0) {
    // The list may have become shorter: remembered row 9 with 6 rows left gives row 5.
    const int row = std::min(RememberedGridRow, rows - 1);
    tvClips.SelectRow(row, true);
    tvClips.FocusRow(row);
    tvClips.MakeVisible(row);
    ClipFocusChanged();
    return;
  }
  CollectSelectedClipIndexes();
  // The right clip is already selected, so only the table's record is moved to it.
  if (!SelectedClipIndexes.empty() && SelectedClipIndexes.front() == clip_index && table_open) {
    table->Locate("Index", classlib::TVariant(std::to_string(clip_index)), 0);
  } else if (SelectedClipIndexes.empty() && rows > 0) {
    tvClips.FocusRow(rows - 1);
    const bool go_bottom = options_ == nullptr || options_->CheckBoxNewGroupGoBottom.Checked();
    // With 5 rows this is row 4 or row 0. Without an options form the bottom row is taken.
    const int row = go_bottom ? rows - 1 : 0;
    tvClips.SelectRow(row, true);
    tvClips.FocusRow(row);
    tvClips.MakeVisible(row);
  }
  if (rows == 0) tvClips.ClearSelection();
  ClipFocusChanged();
}

void TMainForm::ClearGridSelection() {
  tvClips.ClearSelection();
  ClipFocusChanged();
}

// Keeps a position, not a clip: after a refilter the same row may show another clip.
void TMainForm::RememberFocusedGridRow() { RememberedGridRow = tvClips.FocusedRow(); }

void TMainForm::ItemFilterClearClick() {
  Trace("TMainForm::ItemFilterClearClick");
  DoClearFilter();
}

void TMainForm::DoClearFilter() {
  if (!Initialised) return;
  // Must be read before the box is emptied. Clearing "abc" raises the change event, which starts
  // the 400 ms wait; an already empty box raises none, so the 100 ms timer is started below.
  const bool was_empty = Item_QuickSearchEdit.Text().empty();
  Item_QuickSearchEdit.SetText("");
  QuickFilterText.clear();
  RememberFocusedGridRow();
  // The box's change event refilters only when the text changed.
  if (was_empty) StartFilterUpdateTimer(kEmptyClearDelayMs, true);
}

void TMainForm::Item_QuickSearchEditChange() {
  // Stored even before Initialised is set, so text put in the box during start-up is kept; only
  // the timer and the highlight are held back.
  QuickFilterText = util::TrimSpaceAndControls(Item_QuickSearchEdit.Text());
  if (!Initialised) return;
  RememberFocusedGridRow();
  StartFilterUpdateTimer(kSearchChangeDelayMs, true);
  SetMemoHighlightText(QuickFilterText);
}

// The key is passed by reference, and setting it to 0 keeps the edit box from handling it. Enter
// is passed on unchanged.
void TMainForm::Item_QuickSearchEditKeyPress(char& key) {
  if (key == '\r') {
    // Enter keeps the search: it becomes the first favourite search.
    AddFavoriteSearch(QuickFilterText);
  } else if (key == '\t') {
    key = 0;
    Trace("TMainForm::FocusClipGrid");
  } else if (key == '\x1b') {
    platform_.Beep();
    Item_QuickSearchEdit.SetText("");
    // Cleared directly as well, so the filter text is empty whatever the change event does.
    QuickFilterText.clear();
    SetMemoHighlightText("");
    key = 0;
    PostFocusSearchField();
  }
}

// Posts a message instead of setting focus at once, so the move happens after the current key has
// been handled.
void TMainForm::PostFocusSearchField() {
  if (!Initialised || !StartupComplete || !Visible()) return;
  PostMessage(kWmUser, kFocusSearchMessage, static_cast<std::int64_t>(kFocusSearchMessage));
}

// While the window is hidden, any number of requests leave just one pending flag.
void TMainForm::RequestGridRefresh() {
  if (Visible()) {
    DoGridRefresh();
  } else {
    GridRefreshPending = true;
  }
}

void TMainForm::DoGridRefresh() {
  // Cleared before the reload, so a request that arrives during it is not lost.
  GridRefreshPending = false;
  tvClips.Reload();
}

void TMainForm::tvClipsSelectionChanged() {
  if (!Initialised || ClipIsLoadingFlag || WantsQuit || SessionEnding || IsDeletingFlag) return;
  UpdateStatusBar();
  if (tvClips.RowCount() > 0) {
    // Pending changes are posted before the rest of the window turns to the newly focused clip.
    PostTableClips();
    ClipFocusChanged();
  }
}

// The view's own filter may have hidden the clip in the panel: focus and selection go where a
// refilter to other rows puts them (the clip again while it is listed, else the last row), and
// the status bar counts the rows now listed.
void TMainForm::tvClipsViewRowsChanged() {
  if (!Initialised || ClipIsLoadingFlag || WantsQuit || SessionEnding || IsDeletingFlag) return;
  PostTableClips();
  TryToFixGridSelectionFocusing(currentClipIndex, false);
  UpdateStatusBar();
}

// With group 5 current, a row whose ParentId is 5 gets the default style; a row of group 7 gets
// the child style, or the virtual one when the current group is virtual. A row without a readable
// cell keeps the style it came with.
void TMainForm::tvClipsStylesGetContentStyle(int row, classlib::TGridContentStyle& style) {
  if (!ColorRowsByOwner) return;
  const std::optional<std::string> parent = tvClips.CellValue(row, 1);
  if (!parent) return;
  if (IndexOf(parent) == CurrentGroupId) {
    style = cxStyleDefault;
  } else {
    const bool group_is_virtual = clip_store_ && clip_store_->CurrentGroupIsVirtual;
    style = group_is_virtual ? cxStyleVirtual : cxStyleChild;
  }
}

}  // namespace mainwindow
