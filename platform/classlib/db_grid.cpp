#include "platform/classlib/db_grid.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/classlib/data_set.h"
#include "platform/classlib/data_set_reader_guard.h"
#include "platform/classlib/field.h"
#include "platform/classlib/text_compare.h"
#include "platform/os/code_page.h"

namespace classlib {

TDBGrid::TDBGrid(std::string name) : TControl(std::move(name)) {}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(TDataSource* source) {
  TDataLink::SetDataSource(source);
  RowsChanged();
}

void TDBGrid::SetColumns(std::vector<TGridColumn> columns) {
  columns_ = std::move(columns);
  ReadColumnChoices();
  RowsChanged();
}

void TDBGrid::ColumnResized(std::size_t column, std::int32_t width) {
  if (column < columns_.size() && width >= 0) columns_[column].Width = width;
}

void TDBGrid::SetViewSettings(TGridViewSettings settings) {
  if (settings == view_settings_) return;
  const bool reorders = settings.SortField != view_settings_.SortField ||
                        settings.SortDescending != view_settings_.SortDescending ||
                        settings.GroupField != view_settings_.GroupField ||
                        settings.Filter != view_settings_.Filter;
  const bool filter_changed = settings.Filter != view_settings_.Filter;
  if (filter_changed) SetFilter(settings.Filter);
  view_settings_ = std::move(settings);
  if (filter_changed) ReadColumnChoices();
  if (reorders) {
    RowsChanged();
    if (OnViewRowsChanged) OnViewRowsChanged(*this);
  } else {
    Changed();
  }
}

void TDBGrid::SetRanking(TGridRanking ranking) {
  if (ranking.Field.empty()) ranking.Values.clear();
  if (ranking == ranking_) return;
  ranking_ = std::move(ranking);
  RowsChanged();
}

void TDBGrid::SetFilter(const std::string& text) {
  filter_.reset();
  filter_fields_.clear();
  filter_error_.clear();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
  try {
    filter_ = std::make_unique<TGridFilter>(text);
    filter_fields_ = filter_->FieldNames();
  } catch (const EGridFilterError& error) {
    filter_error_ = error.what();
  }
}

void TDBGrid::EnsureOrder() {
  if (order_valid_ || reading_) return;
  TDataSet* data_set = DataSet();
  // Half-way through an open, an insert or an edit the last order stands until the next read.
  if (data_set == nullptr || !data_set->Active() || data_set->State() != dsBrowse) return;
  order_valid_ = true;
  ordered_ = false;
  stale_rows_.clear();
  order_.clear();
  row_of_record_.clear();
  groups_.clear();
  if (view_settings_.SortField.empty() && view_settings_.GroupField.empty() && !filter_ &&
      ranking_.Field.empty()) {
    ShownRowsChanged();
    return;
  }
  TGridRows rows;
  {
    ++order_reads_;
    const TDataSetReaderGuard guard(*data_set, reading_);
    rows = GridRows(*data_set, {view_settings_.GroupField, view_settings_.SortField,
                                view_settings_.SortDescending, &ranking_},
                    filter_.get());
  }
  if (listing_.count < 0) listing_ = CurrentListing();
  // A dataset that lists another count than it walked keeps its own order.
  if (rows.Ordered && rows.Walked == listing_.count) {
    ordered_ = true;
    order_ = std::move(rows.Records);
    groups_ = std::move(rows.Groups);
    row_of_record_.assign(static_cast<std::size_t>(rows.Walked), -1);
    for (std::size_t row = 0; row < order_.size(); ++row) {
      row_of_record_[static_cast<std::size_t>(order_[row] - 1)] = static_cast<int>(row);
    }
  }
  ShownRowsChanged();
}

void TDBGrid::ShownRowsChanged() {
  std::vector<bool> folded;
  for (const TGridGroup& group : groups_) {
    folded.push_back(folded_values_.count(AnsiUpperCase(group.Text)) != 0);
  }
  group_rows_.Set(groups_, folded);
}

int TDBGrid::RecordOf(int row) {
  EnsureOrder();
  return ordered_ ? order_[static_cast<std::size_t>(row)] : row + 1;
}

int TDBGrid::RowCount() {
  TDataSet* data_set = DataSet();
  if (data_set == nullptr || !data_set->Active()) return 0;
  if (listing_.count < 0) listing_ = CurrentListing();
  // Not counted while half-way (an open, an insert): no rows.
  if (listing_.count < 0) return 0;
  EnsureOrder();
  if (ordered_) return static_cast<int>(order_.size());
  return listing_.count;
}

std::vector<std::string> TDBGrid::ColumnFilterValues(std::size_t column) {
  TDataSet* data_set = DataSet();
  if (column >= columns_.size() || data_set == nullptr || !data_set->Active() ||
      data_set->State() != dsBrowse || reading_) {
    return {};
  }
  const TDataSetReaderGuard guard(*data_set, reading_);
  return GridFieldValues(*data_set, columns_[column].FieldName, kMaxFilterValues);
}

std::optional<TColumnFilterChoice> TDBGrid::ColumnFilter(std::size_t column) const {
  return column < column_choices_.size() ? column_choices_[column] : std::nullopt;
}

void TDBGrid::ReadColumnChoices() {
  column_choices_.clear();
  for (const TGridColumn& column : columns_) {
    column_choices_.push_back(ColumnChoiceIn(view_settings_.Filter, column.FieldName));
  }
}

void TDBGrid::SetColumnFilter(std::size_t column, const TColumnFilterChoice& choice) {
  if (column >= columns_.size()) return;
  TGridViewSettings settings = view_settings_;
  settings.Filter = FilterWithColumnChoice(settings.Filter, columns_[column].FieldName, choice);
  SetViewSettings(std::move(settings));
}

const std::vector<TGridGroup>& TDBGrid::Groups() {
  EnsureOrder();
  return groups_;
}

bool TDBGrid::GroupFolded(std::size_t group) {
  const std::vector<TGridGroup>& groups = Groups();
  return group < groups.size() && folded_values_.count(AnsiUpperCase(groups[group].Text)) != 0;
}

void TDBGrid::SetGroupFolded(std::size_t group, bool folded) {
  if (group >= Groups().size() || GroupFolded(group) == folded) return;
  const std::string value = AnsiUpperCase(groups_[group].Text);
  if (folded) {
    folded_values_.insert(value);
  } else {
    folded_values_.erase(value);
  }
  ShownRowsChanged();
  ++rows_generation_;
  Changed();
}

int TDBGrid::ShownRowCount() {
  return Groups().empty() ? RowCount() : group_rows_.Count();
}

TGridGroupRows::TShown TDBGrid::ShownRow(int shown_row) {
  if (Groups().empty()) return {-1, shown_row};
  if (shown_row < 0 || shown_row >= group_rows_.Count()) return {};
  return group_rows_.At(shown_row);
}

int TDBGrid::ShownRowOf(int row) {
  if (row < 0) return -1;
  return Groups().empty() ? row : group_rows_.ShownRowOf(row);
}

TDBGrid::Listing TDBGrid::CurrentListing() const {
  TDataSet* data_set = DataSet();
  Listing listing;
  if (data_set == nullptr || !data_set->Active()) return listing;
  listing.active = true;
  listing.filtered = data_set->Filtered();
  listing.filter = data_set->Filter();
  // Counted while browsing or editing (an edit adds no record): an open or an insert is
  // half-way.
  if (data_set->State() == dsBrowse || data_set->State() == dsEdit) {
    listing.count = std::max(0, data_set->RecordCount());
  }
  return listing;
}

std::optional<std::string> TDBGrid::CellValue(int row, int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return std::nullopt;
  const Page* page = PageOf(row);
  if (page == nullptr) return std::nullopt;
  const std::size_t in_page = static_cast<std::size_t>(row % kPageRows);
  if (in_page >= page->rows.size()) return std::nullopt;
  return page->rows[in_page][static_cast<std::size_t>(column)];
}

std::string TDBGrid::CellText(int row, int column) {
  return CellValue(row, column).value_or(std::string());
}

const TDBGrid::Page* TDBGrid::PageOf(int row) {
  if (row < 0 || row >= RowCount()) return nullptr;
  const int page_no = row / kPageRows;
  auto found = pages_.find(page_no);
  if (found == pages_.end()) {
    std::unique_ptr<Page> page = ReadPage(page_no);
    if (page == nullptr) return nullptr;
    if (pages_.size() >= kCachedPages) {
      pages_.erase(page_use_.back());
      page_use_.pop_back();
    }
    found = pages_.emplace(page_no, std::move(page)).first;
    page_use_.push_front(page_no);
    // The page was read as the records are now.
    stale_rows_.erase(stale_rows_.lower_bound(page_no * kPageRows),
                      stale_rows_.lower_bound((page_no + 1) * kPageRows));
  } else if (page_use_.front() != page_no) {
    page_use_.remove(page_no);
    page_use_.push_front(page_no);
  }
  if (!stale_rows_.empty()) RereadStaleRows(page_no, *found->second);
  return found->second.get();
}

std::vector<TField*> TDBGrid::ColumnFields(TDataSet& data_set) const {
  std::vector<TField*> fields;
  for (const TGridColumn& column : columns_) fields.push_back(data_set.FindField(column.FieldName));
  return fields;
}

void TDBGrid::ReportReadError(int row, const std::string& field, const std::string& message) {
  int record = -1;
  if (row >= 0 && (!ordered_ || static_cast<std::size_t>(row) < order_.size())) {
    record = ordered_ ? order_[static_cast<std::size_t>(row)] : row + 1;
  }
  if (!reported_read_errors_.emplace(record, field).second) return;
  if (OnReadError) OnReadError(*this, row, field, message);
}

std::vector<std::optional<std::string>> TDBGrid::ReadCells(int row,
                                                           const std::vector<TField*>& fields) {
  std::vector<std::optional<std::string>> cells;
  cells.reserve(fields.size());
  for (TField* field : fields) {
    std::string text;
    try {
      if (field == nullptr || field->IsNull()) {
        cells.emplace_back();
        continue;
      }
      text = field->AsString();
    } catch (const std::exception& error) {
      // One damaged value (a BLOB cut short) leaves the rest of the row and the page readable.
      ReportReadError(row, field->FieldName(), error.what());
      cells.emplace_back(kUnreadableCell);
      continue;
    }
    // Cut at a character boundary: half an escape would show as stray digits.
    if (text.size() > kMaxCellChars) text.resize(os::Cp1252HeadBytes(text, kMaxCellChars).size());
    cells.emplace_back(std::move(text));
  }
  return cells;
}

void TDBGrid::RereadStaleRows(int page_no, Page& page) {
  const int first_row = page_no * kPageRows;
  auto stale = stale_rows_.lower_bound(first_row);
  if (stale == stale_rows_.end() || *stale >= first_row + kPageRows) return;
  TDataSet& data_set = *DataSet();
  if (data_set.State() == dsEdit) {
    // Moving the dataset would post the edit: the edited row, the current record, shows its
    // edit buffer and the other rows their stored values until the edit ends.
    const int edited = FocusedRow();
    const std::size_t in_page = static_cast<std::size_t>(edited - first_row);
    if (stale_rows_.count(edited) != 0 && edited >= first_row && in_page < page.rows.size()) {
      page.rows[in_page] = ReadCells(edited, ColumnFields(data_set));
    }
    return;
  }
  if (data_set.State() != dsBrowse) return;
  const std::vector<TField*> fields = ColumnFields(data_set);
  const TDataSetReaderGuard guard(data_set, reading_);
  while (stale != stale_rows_.end() && *stale < first_row + kPageRows) {
    const std::size_t row = static_cast<std::size_t>(*stale);
    const std::size_t in_page = row - static_cast<std::size_t>(first_row);
    if ((!ordered_ || row < order_.size()) && in_page < page.rows.size()) {
      try {
        data_set.SetRecNo(ordered_ ? order_[row] : static_cast<int>(row) + 1);
      } catch (const std::exception& error) {
        ReportReadError(static_cast<int>(row), "", error.what());
        stale = stale_rows_.erase(stale);
        continue;
      }
      page.rows[in_page] = ReadCells(static_cast<int>(row), fields);
      ++rows_reread_;
    }
    stale = stale_rows_.erase(stale);
  }
}

std::unique_ptr<TDBGrid::Page> TDBGrid::ReadPage(int page_no) {
  TDataSet& data_set = *DataSet();
  // Moving the dataset would post a record being edited: such rows are read afterwards.
  if (data_set.State() != dsBrowse) return nullptr;
  const std::vector<TField*> fields = ColumnFields(data_set);

  auto page = std::make_unique<Page>();
  EnsureOrder();
  const TDataSetReaderGuard guard(data_set, reading_);

  const int first_row = page_no * kPageRows;
  // In the view's own order each row is a move to its record; else the rows follow each other.
  const bool sorted = ordered_;
  try {
    if (!sorted) data_set.SetRecNo(first_row + 1);
    for (int i = 0; i < kPageRows && !data_set.IsEmpty(); ++i) {
      if (sorted) {
        const std::size_t row = static_cast<std::size_t>(first_row + i);
        if (row >= order_.size()) break;
        data_set.SetRecNo(order_[row]);
      } else if (data_set.Eof()) {
        break;
      }
      page->rows.push_back(ReadCells(first_row + i, fields));
      data_set.Next();
    }
  } catch (const std::exception& error) {
    // A record that cannot be reached ends the page: the rows read so far still show.
    ReportReadError(first_row + static_cast<int>(page->rows.size()), "", error.what());
  }
  ++pages_read_;
  return page;
}

int TDBGrid::FocusedRow() {
  TDataSet* data_set = DataSet();
  if (data_set == nullptr || !data_set->Active() || data_set->IsEmpty()) return -1;
  const int number = data_set->RecNo();
  if (number < 1) return -1;
  EnsureOrder();
  if (!ordered_) return number - 1;
  return static_cast<std::size_t>(number) <= row_of_record_.size()
             ? row_of_record_[static_cast<std::size_t>(number - 1)]
             : -1;
}

void TDBGrid::FocusRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  focused_group_ = -1;
  DataSet()->SetRecNo(RecordOf(row));
  Changed();
}

void TDBGrid::FocusRowByUser(int row) {
  if (row < 0 || row >= RowCount()) return;
  const int before = FocusedRow();
  FocusRow(row);
  if (FocusedRow() != before && OnSelectionChanged) OnSelectionChanged(*this);
}

void TDBGrid::SelectRow(int row, bool selected) {
  const bool changed = selected ? selected_.insert(row).second : selected_.erase(row) != 0;
  if (!changed) return;
  if (OnSelectionChanged) OnSelectionChanged(*this);
  Changed();
}

void TDBGrid::SetSelection(std::set<int> rows) {
  if (rows == selected_) return;
  selected_ = std::move(rows);
  if (OnSelectionChanged) OnSelectionChanged(*this);
  Changed();
}

void TDBGrid::ClearSelection() {
  if (selected_.empty()) return;
  selected_.clear();
  if (OnSelectionChanged) OnSelectionChanged(*this);
  Changed();
}

void TDBGrid::SetVisibleRowCount(int rows) { visible_rows_ = std::max(1, rows); }

void TDBGrid::SetTopRow(int row) {
  top_row_ = std::clamp(row, 0, std::max(0, RowCount() - 1));
}

void TDBGrid::MakeVisible(int row) {
  if (row < top_row_) {
    SetTopRow(row);
  } else if (row >= top_row_ + visible_rows_) {
    SetTopRow(row - visible_rows_ + 1);
  }
  Changed();
}

TGridContentStyle TDBGrid::ContentStyle(int row) {
  TGridContentStyle style;
  if (OnGetContentStyle) OnGetContentStyle(*this, row, style);
  return style;
}

void TDBGrid::SetLook(TLook look) {
  if (look == look_) return;
  look_ = std::move(look);
  Changed();
}

void TDBGrid::DataSetChanged() {
  if (reading_) return;
  const Listing now = CurrentListing();
  if (now.count >= 0 && now == listing_) {
    TDataSet* data_set = DataSet();
    // The edit ended. A posted edit that moved its record in the dataset's own order renumbered
    // the records between its old and new place; a value the view orders by places every row
    // again.
    if (edited_record_ != 0 && data_set->State() == dsBrowse) {
      if (reorder_after_edit_ || data_set->RecNo() != edited_record_) DropOrder();
      edited_record_ = 0;
      reorder_after_edit_ = false;
    }
    Changed();
    return;
  }
  RowsChanged();
}

void TDBGrid::DataSetScrolled(int) {
  if (!reading_) Changed();
}

bool TDBGrid::OrderReadsField(const TField& field) const {
  const auto names = [&](const std::string& name) {
    if (name.empty()) return false;
    // A calculated or looked-up key may follow any field of the record.
    const TField* key = DataSet()->FindField(name);
    return key == nullptr || key->FieldKind() != fkData ||
           AnsiCompareText(name, field.FieldName()) == 0;
  };
  if (names(view_settings_.SortField) || names(view_settings_.GroupField) || names(ranking_.Field)) {
    return true;
  }
  if (filter_ == nullptr) return false;
  if (field.FieldKind() != fkData) return true;
  return std::any_of(filter_fields_.begin(), filter_fields_.end(), names);
}

void TDBGrid::DropOrder() {
  order_valid_ = false;
  stale_rows_.clear();
  pages_.clear();
  page_use_.clear();
  ++rows_generation_;
}

void TDBGrid::RecordChanged(TField* field) {
  // The current record's values changed (an edit, a post): its row is read again when shown.
  if (reading_) return;
  const int row = FocusedRow();
  TDataSet& data_set = *DataSet();
  const bool editing = data_set.State() == dsEdit && row >= 0 && (order_valid_ || !ordered_);
  if (editing) {
    // Only the edited row is read again; other rows cannot be read while the edit lasts (a
    // move would post it), so a value that can move the record in the view's order places
    // every row again once the edit ends, and until then the rows keep their places.
    if (edited_record_ == 0) edited_record_ = data_set.RecNo();
    if (ordered_ && field != nullptr && OrderReadsField(*field)) reorder_after_edit_ = true;
    stale_rows_.insert(row);
    ++rows_generation_;
  } else if (ordered_) {
    // The change may move the record in the view's order: every row is placed again, once,
    // when next shown.
    DropOrder();
  } else if (row >= 0) {
    pages_.erase(row / kPageRows);
    page_use_.remove(row / kPageRows);
    ++rows_generation_;
  }
  Changed();
}

void TDBGrid::RowsChanged() {
  listing_ = CurrentListing();
  edited_record_ = 0;
  reorder_after_edit_ = false;
  focused_group_ = -1;
  DropOrder();
  const bool had_selection = !selected_.empty();
  selected_.clear();
  // The count is read when next asked: the dataset may be half-way through opening now.
  top_row_ = 0;
  if (had_selection && OnSelectionChanged) OnSelectionChanged(*this);
  Changed();
}

}  // namespace classlib
