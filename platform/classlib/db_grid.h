// TDBGrid, a data-aware grid as a model: one row per record of its data source's dataset, in
// the dataset's order. Rows are read in pages of kPageRows only when asked for (a view asks for
// the rows it shows), and a bounded number of pages stays cached, so a table of any size costs
// the pages on screen. The focused row is the dataset's current record; the selection is a set
// of row positions, emptied whenever the dataset's rows change (another filter, another row
// count, a Reload).
// The view's own filter narrows the rows and its grouping puts them in runs of one value; a view
// that shows group header rows lists ShownRowCount rows instead, each a header or a grid row.
// A view shows the model through RowCount and CellText and reports what the user does through
// FocusRow, SelectRow and the events. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/classlib/color.h"
#include "platform/classlib/batched_view.h"
#include "platform/classlib/control.h"
#include "platform/classlib/data_set_types.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/font.h"
#include "platform/classlib/grid_filter.h"
#include "platform/classlib/grid_group_rows.h"
#include "platform/classlib/grid_row_order.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/view.h"

namespace classlib {

struct TGridColumn {
  std::string FieldName;
  std::string Caption;
  bool Visible = true;
  std::int32_t Width = 0;  // pixels; 0: the view's own
};

// How the grid view shows its rows beyond the columns: the sort and grouping that order its
// rows, its group-by box above the header, the column header buttons, its own filter
// condition and the footer summary.
struct TGridViewSettings {
  std::string SortField;  // empty: the dataset's order
  bool SortDescending = false;
  std::string GroupField;  // empty: not grouped
  bool GroupByBox = false;
  bool ColumnFiltering = false;
  bool ColumnGrouping = false;
  std::string Filter;  // empty: none
  bool FooterSummary = false;
  bool operator==(const TGridViewSettings&) const = default;
};

// A row's colours; clDefault leaves the grid's own.
struct TGridContentStyle {
  TColor TextColor = clDefault;
  TColor Color = clDefault;
  bool operator==(const TGridContentStyle&) const = default;
};

class TDBGrid : public TControl, private TDataLink {
 public:
  static constexpr int kPageRows = 64;
  static constexpr std::size_t kCachedPages = 32;
  // Longer cell texts are cut: a cell shows a few lines at most.
  static constexpr std::size_t kMaxCellChars = 400;

  explicit TDBGrid(std::string name);
  ~TDBGrid() override;

  void SetDataSource(TDataSource* source);
  TDataSource* GridDataSource() const { return DataSource(); }
  // The columns, item 0 first; set before rows are read.
  void SetColumns(std::vector<TGridColumn> columns);
  const std::vector<TGridColumn>& Columns() const { return columns_; }
  // The view's report of a column the user made wider or narrower; the view keeps its shape.
  void ColumnResized(std::size_t column, std::int32_t width);
  const TGridViewSettings& ViewSettings() const { return view_settings_; }
  void SetViewSettings(TGridViewSettings settings);
  // The owner's own order of the rows (a saved query's ORDER BY), under the view's sort and
  // grouping; an empty field drops it.
  const TGridRanking& Ranking() const { return ranking_; }
  void SetRanking(TGridRanking ranking);

  // --- Rows -----------------------------------------------------------------------------------
  // The dataset's record count, or how many of its records the view's filter lets through; 0
  // while it is closed.
  int RowCount();
  // The display text of a cell ("" for NULL or a column without a field); reads the row's page.
  // A value the dataset cannot read (a damaged table) shows as kUnreadableCell and is reported
  // through OnReadError: a view asks while it paints, where nothing may throw.
  std::string CellText(int row, int column);
  static constexpr char kUnreadableCell[] = "(unreadable)";
  // Nothing for NULL.
  std::optional<std::string> CellValue(int row, int column);
  // Pages read from the dataset since the grid was made.
  std::uint64_t PagesRead() const { return pages_read_; }
  // Walks over every record to place the rows in the view's order, and single rows read again
  // after an edit, since the grid was made.
  std::uint64_t OrderReads() const { return order_reads_; }
  std::uint64_t RowsReread() const { return rows_reread_; }
  std::size_t CachedPageCount() const { return pages_.size(); }
  // Reads the rows again when next shown (another program changed the table).
  void Reload() { RowsChanged(); }
  // Counts changes of the rows (not of focus or selection), so a view knows when to reload.
  std::uint64_t RowsGeneration() const { return rows_generation_; }

  // --- The view's own filter -------------------------------------------------------------------
  // Why the filter text could not be read ("" when it could, or there is none); such a filter
  // narrows nothing.
  const std::string& FilterError() const { return filter_error_; }
  // The distinct texts of a column's field among the dataset's records, for its filter list.
  static constexpr std::size_t kMaxFilterValues = 200;
  std::vector<std::string> ColumnFilterValues(std::size_t column);
  std::optional<TColumnFilterChoice> ColumnFilter(std::size_t column) const;
  void SetColumnFilter(std::size_t column, const TColumnFilterChoice& choice);

  // --- Group rows ------------------------------------------------------------------------------
  // The runs of one value while the view groups by a field of the dataset, else none.
  const std::vector<TGridGroup>& Groups();
  bool GroupFolded(std::size_t group);
  // Folding is kept by the group's value, across refilters.
  void SetGroupFolded(std::size_t group, bool folded);
  // The rows a view with group header rows shows: RowCount when not grouped.
  int ShownRowCount();
  // What a shown row is: a group's header (DataRow -1) or a grid row.
  TGridGroupRows::TShown ShownRow(int shown_row);
  // -1 while the row's group is folded.
  int ShownRowOf(int row);
  // Requires: group < Groups().size().
  int GroupHeaderRow(std::size_t group) { return Groups().empty() ? -1 : group_rows_.HeaderRowOf(static_cast<int>(group)); }
  // The group whose header row the view's cursor stands on, -1 while it stands on a grid row.
  // Focusing a grid row, or new rows, leave the header.
  int FocusedGroup();
  void FocusGroupRow(std::size_t group);
  // The group rows from the keyboard, as in a tree: Left folds the group whose header row has
  // the cursor and moves the cursor from a grid row to its group's header row; Right unfolds a
  // folded group and moves from an open group's header row to its first row. True when the key
  // was used; only a grouped grid uses keys.
  bool GroupRowKey(std::uint16_t key);

  // --- Focus and selection -------------------------------------------------------------------
  // The current record's row, -1 without one.
  int FocusedRow();
  // Moves the dataset to the row's record; an out-of-range row changes nothing.
  void FocusRow(int row);
  // The view's report of the user moving its cursor (a click, the arrow, Page, Home or End
  // keys): the dataset follows, and OnSelectionChanged runs when the row changed, so the owner
  // shows the record under the cursor whichever order the view reports cursor and selection in.
  void FocusRowByUser(int row);
  bool IsSelected(int row) const { return selected_.count(row) != 0; }
  const std::set<int>& SelectedRows() const { return selected_; }
  int SelectedRowCount() const { return static_cast<int>(selected_.size()); }
  void SelectRow(int row, bool selected);
  // The whole selection at once (a view's click or drag): one selection change.
  void SetSelection(std::set<int> rows);
  void ClearSelection();
  // The first row shown and how many fit; a view reports the fit.
  int TopRow() const { return top_row_; }
  int VisibleRowCount() const { return visible_rows_; }
  void SetVisibleRowCount(int rows);
  void SetTopRow(int row);
  // Scrolls so the row is shown.
  void MakeVisible(int row);
  bool IsRowVisible(int row) const { return row >= top_row_ && row < top_row_ + visible_rows_; }

  // The grid's look: a font of its own (none: the default), the data rows' and the header's
  // heights in pixels (0: from the font), the grid lines' colour and whether the columns share
  // the width.
  struct TLook {
    std::optional<TFont> Font;
    int DataRowHeight = 0;
    int HeaderHeight = 0;
    TColor GridLineColor = clDefault;
    bool ColumnAutoWidth = true;
    bool operator==(const TLook&) const = default;
  };
  const TLook& Look() const { return look_; }
  void SetLook(TLook look);

  // The row's colours through OnGetContentStyle.
  TGridContentStyle ContentStyle(int row);

  // Changes inside a batch reach the view once, at the outermost EndUpdate.
  void BeginUpdate() { view_.BeginUpdate(); }
  void EndUpdate() { view_.EndUpdate(); }
  int OpenUpdates() const { return view_.OpenUpdates(); }

  // The menu a right click on the rows opens; its OnPopup runs as it opens. None: no menu.
  TMenu* PopupMenu = nullptr;

  // Raised for a change of the selection, by the program or the user.
  std::function<void(TDBGrid&)> OnSelectionChanged;
  std::function<void(TDBGrid&, int row, TGridContentStyle&)> OnGetContentStyle;
  std::function<void(TDBGrid&, int row, int column)> OnCellDblClick;
  // Raised after the view's own filter, sort or grouping changed the rows it lists (a header's
  // filter list or menu, a restored layout): the owner counts and focuses anew.
  std::function<void(TDBGrid&)> OnViewRowsChanged;
  // Raised once per record and field (field "" for the record itself) that could not be read,
  // with the row and the dataset's error message; it must not throw.
  std::function<void(TDBGrid&, int row, const std::string& field, const std::string& message)>
      OnReadError;
  // A view's report of a read that failed outside the grid's own (row -1 when not a row's).
  void ReportReadError(int row, const std::string& field, const std::string& message);

  void SetView(std::unique_ptr<TView> view) { view_.Set(std::move(view)); }

 private:
  // What the dataset lists: a data event that leaves it alone (a scroll, a resync, a post of
  // an edited record) keeps the cached rows and the selection. Count -1: not known.
  struct Listing {
    bool active = false;
    bool filtered = false;
    std::string filter;
    int count = -1;
    bool operator==(const Listing&) const = default;
  };

  struct Page {
    // Per row, per column; nothing for NULL.
    std::vector<std::vector<std::optional<std::string>>> rows;
  };

  // TDataLink.
  void ActiveChanged() override { RowsChanged(); }
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void RecordChanged(TField* field) override;
  void LayoutChanged() override { RowsChanged(); }

  void RowsChanged();
  // The view's order of the records when it sorts or groups, read when first needed after a
  // change of the rows or of the order; the record number (1-based) of a row.
  void EnsureOrder();
  int RecordOf(int row);
  Listing CurrentListing() const;
  const Page* PageOf(int row);
  std::unique_ptr<Page> ReadPage(int page_no);
  void Changed() { view_.Changed(); }

  // True when a new value of the field can move a record in the view's order or past its
  // filter.
  bool OrderReadsField(const TField& field) const;
  void DropOrder();
  // Reads the page's rows marked stale again, one record each.
  void RereadStaleRows(int page_no, Page& page);
  std::vector<std::optional<std::string>> ReadCells(int row, const std::vector<TField*>& fields);
  std::vector<TField*> ColumnFields(TDataSet& data_set) const;

  void SetFilter(const std::string& text);
  void ReadColumnChoices();
  void ShownRowsChanged();

  std::vector<TGridColumn> columns_;
  TGridViewSettings view_settings_;
  TGridRanking ranking_;
  std::unique_ptr<TGridFilter> filter_;  // none: no filter, or an unreadable one
  // The fields the filter reads, kept with it: every edit asks whether it touched one.
  std::set<std::string> filter_fields_;
  // Each column's own choice in the filter, read once per filter or column change: the
  // header asks for them at every paint.
  std::vector<std::optional<TColumnFilterChoice>> column_choices_;
  std::string filter_error_;
  // Record numbers by row and rows by record number - 1 (-1: left out by the filter); both
  // empty in the dataset's order.
  bool ordered_ = false;
  std::vector<int> order_;
  std::vector<int> row_of_record_;
  bool order_valid_ = false;
  // Rows in the view's order whose record an edit changed without moving it: read again, alone,
  // when next shown. The record number the edit stood on, 0 without one: when the dataset's own
  // order moved it, every record number changed.
  std::set<int> stale_rows_;
  int edited_record_ = 0;
  // A value the view orders by changed during the edit: the rows are placed again after it.
  bool reorder_after_edit_ = false;
  std::uint64_t order_reads_ = 0;
  std::uint64_t rows_reread_ = 0;
  std::vector<TGridGroup> groups_;
  std::set<std::string> folded_values_;  // upper case
  TGridGroupRows group_rows_;
  int focused_group_ = -1;
  TLook look_;
  Listing listing_;
  // The cached pages by number, and their use order (most recent first).
  std::map<int, std::unique_ptr<Page>> pages_;
  std::list<int> page_use_;
  bool reading_ = false;  // the grid itself moves the dataset
  // The record numbers and fields whose read failure was reported: a page read again reports
  // it no more.
  std::set<std::pair<int, std::string>> reported_read_errors_;
  std::uint64_t pages_read_ = 0;
  std::uint64_t rows_generation_ = 0;
  std::set<int> selected_;
  int top_row_ = 0;
  int visible_rows_ = 20;
  TBatchedView view_;
};

}  // namespace classlib
