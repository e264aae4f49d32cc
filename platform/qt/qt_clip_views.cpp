// The clip list widgets of the main window: a QTableView over the grid model (Qt asks only for
// the rows on screen, and the model reads those pages) and the quick search box. A grouped grid
// shows a header row above each group's rows (spanning the row; a click folds it), and the
// column header offers a filter-by-value list per column.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QLayout>
#include <QTableView>
#include <QFont>

#include <exception>
#include <optional>
#include <vector>

#include "platform/classlib/db_grid.h"
#include "platform/classlib/edit.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_grid_header.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

// A cell shows a few lines of its text at most.
constexpr int kCellLines = 5;

QString CellDisplay(const std::string& text) {
  QString shown = ToQt(text);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  const QStringList lines = shown.split(QLatin1Char('\n'));
  if (lines.size() <= kCellLines) return shown;
  return QStringList(lines.mid(0, kCellLines)).join(QLatin1Char('\n')) + QStringLiteral("\u2026");
}

// Longer value texts are cut in the filter list and on group header rows.
constexpr int kGridShortTextChars = 60;

QString GridShortText(const std::string& text) {
  QString shown = ToQt(text).section(QLatin1Char('\n'), 0, 0).trimmed();
  if (shown.size() > kGridShortTextChars) shown = shown.left(kGridShortTextChars) + QStringLiteral("\u2026");
  return shown;
}

class GridTableModel final : public QAbstractTableModel {
 public:
  explicit GridTableModel(classlib::TDBGrid& grid) : grid_(grid) { MapColumns(); }

  // The model's rows are the grid's shown rows: a group's header row, or a grid row.
  int rowCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    return Guarded([&] { return grid_.ShownRowCount(); }, 0);
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    return Guarded([&] { return CellData(index, role); }, QVariant());
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const int column = shown_[static_cast<std::size_t>(section)];
    return ToQt(grid_.Columns()[static_cast<std::size_t>(column)].Caption);
  }

  // The grid's column shown in the view's section.
  std::size_t GridColumn(int section) const { return static_cast<std::size_t>(shown_[static_cast<std::size_t>(section)]); }
  // The grid row of a model row, -1 for a group's header row.
  int DataRow(int model_row) const { return grid_.ShownRow(model_row).DataRow; }

  void Reload() {
    beginResetModel();
    MapColumns();
    endResetModel();
  }

 private:
  // Qt asks while it paints, and an exception must not unwind through its painting: a read the
  // grid could not answer (a damaged table) is reported and shows as nothing.
  template <typename Read, typename Value>
  Value Guarded(const Read& read, Value nothing) const {
    try {
      return read();
    } catch (const std::exception& error) {
      grid_.ReportReadError(-1, "", error.what());
      return nothing;
    }
  }

  QVariant CellData(const QModelIndex& index, int role) const {
    const classlib::TGridGroupRows::TShown shown = grid_.ShownRow(index.row());
    if (shown.DataRow < 0) return GroupHeaderData(shown.Group, index.column(), role);
    const int column = shown_[static_cast<std::size_t>(index.column())];
    switch (role) {
      case Qt::DisplayRole:
        return CellDisplay(grid_.CellText(shown.DataRow, column));
      case Qt::ForegroundRole: {
        const classlib::TGridContentStyle style = grid_.ContentStyle(shown.DataRow);
        if (style.TextColor != clDefault) return ToQtColor(style.TextColor);
        return {};
      }
      case Qt::BackgroundRole: {
        const classlib::TGridContentStyle style = grid_.ContentStyle(shown.DataRow);
        if (style.Color != clDefault) return ToQtColor(style.Color);
        return {};
      }
      default:
        return {};
    }
  }

  // "Application: Mail (3)" with an arrow that says whether the group is open.
  QVariant GroupHeaderData(int group, int view_column, int role) const {
    if (group < 0) return {};
    switch (role) {
      case Qt::DisplayRole: {
        if (view_column != 0) return {};
        const classlib::TGridGroup& shown = grid_.Groups()[static_cast<std::size_t>(group)];
        QString caption = ToQt(grid_.ViewSettings().GroupField);
        for (const classlib::TGridColumn& column : grid_.Columns()) {
          if (column.FieldName == grid_.ViewSettings().GroupField) caption = ToQt(column.Caption);
        }
        const bool folded = grid_.GroupFolded(static_cast<std::size_t>(group));
        return QStringLiteral("%1 %2: %3 (%4)")
            .arg(folded ? QStringLiteral("\u25B8") : QStringLiteral("\u25BE"), caption,
                 shown.Text.empty() ? QStringLiteral("(blank)") : GridShortText(shown.Text))
            .arg(shown.RowCount);
      }
      case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
      }
      case Qt::BackgroundRole:
        return QColor(0xE4, 0xE8, 0xF0);
      default:
        return {};
    }
  }

  void MapColumns() {
    shown_.clear();
    const auto& columns = grid_.Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].Visible) shown_.push_back(static_cast<int>(i));
    }
  }

  classlib::TDBGrid& grid_;
  std::vector<int> shown_;  // model columns by view column
};

// Left and Right on a grouped grid fold and open its groups, as a tree's keys do, before the
// table takes them to move between columns.
class GroupRowKeys final : public QObject {
 public:
  explicit GroupRowKeys(classlib::TDBGrid& grid) : grid_(grid) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto& key = *static_cast<QKeyEvent*>(event);
      const std::uint16_t code = VirtualKeyOf(key);
      if (key.modifiers() == Qt::NoModifier && grid_.GroupRowKey(code)) return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  classlib::TDBGrid& grid_;
};

class GridView final : public classlib::TView {
 public:
  GridView(classlib::TDBGrid& grid, QWidget& panel) : grid_(grid), model_(grid) {
    table_ = new QTableView(&panel);
    table_->setObjectName(ToQt(grid.Name()));
    header_ = new GridHeader(table_);
    table_->setHorizontalHeader(header_);
    table_->setModel(&model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setStretchLastSection(true);
    group_box_ = new QLabel(&panel);
    group_box_->setObjectName(ToQt(grid.Name() + "GroupByBox"));
    group_box_->setFrameShape(QFrame::StyledPanel);
    group_box_->setMargin(6);
    group_box_->hide();
    panel.layout()->addWidget(group_box_);
    panel.layout()->addWidget(table_);
    header_->SetGroupBox(group_box_);
    header_->FilterButtonShown = [this](int) { return grid_.ViewSettings().ColumnFiltering; };
    header_->ColumnFiltered = [this](int section) {
      return section < model_.columnCount({}) && grid_.ColumnFilter(model_.GridColumn(section)).has_value();
    };
    header_->OnFilterButton = [this](int section, const QPoint& at) { FilterMenu(section, at); };
    header_->CanGroup = [this] { return grid_.ViewSettings().ColumnGrouping; };
    header_->OnGroupBy = [this](int section) {
      if (section < 0 || section >= model_.columnCount({})) return;
      classlib::TGridViewSettings settings = grid_.ViewSettings();
      settings.GroupField = grid_.Columns()[model_.GridColumn(section)].FieldName;
      grid_.SetViewSettings(std::move(settings));
    };
    // A click on a group's header row opens or folds the group.
    QObject::connect(table_, &QTableView::clicked, [this](const QModelIndex& index) {
      const classlib::TGridGroupRows::TShown shown = grid_.ShownRow(index.row());
      if (shown.DataRow >= 0 || shown.Group < 0) return;
      const auto group = static_cast<std::size_t>(shown.Group);
      grid_.SetGroupFolded(group, !grid_.GroupFolded(group));
    });
    // A click on a header sorts by that column; a second click turns the order round.
    table_->horizontalHeader()->setSectionsClickable(true);
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, [this](int section) {
      if (syncing_ || section < 0 || section >= model_.columnCount({})) return;
      classlib::TGridViewSettings settings = grid_.ViewSettings();
      const std::string& field = grid_.Columns()[model_.GridColumn(section)].FieldName;
      settings.SortDescending = settings.SortField == field && !settings.SortDescending;
      settings.SortField = field;
      grid_.SetViewSettings(std::move(settings));
    });
    // The header's menu groups by a column (while column grouping is on) or ends the grouping
    // or the sort.
    table_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table_->horizontalHeader(), &QHeaderView::customContextMenuRequested,
                     [this](const QPoint& at) { HeaderMenu(at); });
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionResized,
                     [this](int section, int, int width) {
                       if (syncing_ || section < 0 || section >= model_.columnCount({})) return;
                       grid_.ColumnResized(model_.GridColumn(section), width);
                     });
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [this] { SelectionFromView(); });
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [this](const QModelIndex& current) {
                       if (syncing_ || !current.isValid()) return;
                       const classlib::TGridGroupRows::TShown shown =
                           grid_.ShownRow(current.row());
                       if (shown.DataRow >= 0) {
                         // Qt reports a key's new selection before its new cursor: the
                         // cursor's report is what makes the owner show the row.
                         grid_.FocusRowByUser(shown.DataRow);
                       } else if (shown.Group >= 0) {
                         grid_.FocusGroupRow(static_cast<std::size_t>(shown.Group));
                       }
                     });
    // The rows' menu, on the row the click selected.
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table_, &QWidget::customContextMenuRequested,
                     [this](const QPoint& at) { RowsMenu(at); });
    key_reporter_ = ReportFocusAndKeys(*table_, grid_);
    // Installed last, so it hears the keys first.
    group_keys_ = std::make_unique<GroupRowKeys>(grid_);
    table_->installEventFilter(group_keys_.get());
    QObject::connect(table_, &QTableView::doubleClicked, [this](const QModelIndex& index) {
      const int row = model_.DataRow(index.row());
      if (row >= 0 && grid_.OnCellDblClick) grid_.OnCellDblClick(grid_, row, index.column());
    });
  }

  void Refresh() override {
    if (syncing_) return;
    syncing_ = true;
    ApplyLook();
    if (generation_ != grid_.RowsGeneration()) {
      generation_ = grid_.RowsGeneration();
      model_.Reload();
      ApplyColumnWidths();
      SpanGroupRows();
    } else if (model_.rowCount({}) > 0) {
      emit model_.dataChanged(model_.index(0, 0),
                              model_.index(model_.rowCount({}) - 1, model_.columnCount({}) - 1));
    }
    ApplyViewSettings();
    QItemSelection selection;
    const int last_column = std::max(0, model_.columnCount({}) - 1);
    for (const int row : grid_.SelectedRows()) {
      const int shown = grid_.ShownRowOf(row);
      if (shown >= 0) selection.select(model_.index(shown, 0), model_.index(shown, last_column));
    }
    QItemSelectionModel& selected = *table_->selectionModel();
    selected.select(selection, QItemSelectionModel::ClearAndSelect);
    const int focused = grid_.FocusedGroup() >= 0
                            ? grid_.GroupHeaderRow(static_cast<std::size_t>(grid_.FocusedGroup()))
                            : grid_.ShownRowOf(grid_.FocusedRow());
    if (focused >= 0) {
      selected.setCurrentIndex(model_.index(focused, 0), QItemSelectionModel::NoUpdate);
      table_->scrollTo(model_.index(focused, 0));
    }
    syncing_ = false;
  }

 private:
  // The grid's own font, row height and grid colour, or the panel's defaults.
  void ApplyLook() {
    const classlib::TDBGrid::TLook& look = grid_.Look();
    if (applied_look_ && look == *applied_look_) return;
    applied_look_ = look;
    if (look.Font) {
      QFont font(ToQt(look.Font->Name), look.Font->Size);
      font.setBold((look.Font->Style & fsBold) != 0);
      font.setItalic((look.Font->Style & fsItalic) != 0);
      table_->setFont(font);
    } else {
      table_->setFont(QFont());
    }
    const int row_height = look.DataRowHeight > 0 ? look.DataRowHeight
                                                  : table_->fontMetrics().height() + 6;
    table_->verticalHeader()->setDefaultSectionSize(row_height);
    table_->setStyleSheet(look.GridLineColor != clDefault
                              ? QStringLiteral("QTableView { gridline-color: %1; }")
                                    .arg(ToQtColor(look.GridLineColor).name())
                              : QString());
  }

  // Stored widths; a column without one keeps what the view gave it.
  void ApplyColumnWidths() {
    for (int section = 0; section < model_.columnCount({}); ++section) {
      const std::int32_t width = grid_.Columns()[model_.GridColumn(section)].Width;
      if (width > 0) table_->horizontalHeader()->resizeSection(section, width);
    }
  }

  // The sort indicator on the sorted column's header, and the group-by box above the header
  // naming the column the rows are grouped by.
  void ApplyViewSettings() {
    const classlib::TGridViewSettings& settings = grid_.ViewSettings();
    QHeaderView& header = *table_->horizontalHeader();
    int sorted_section = -1;
    QString grouped;
    for (int section = 0; section < model_.columnCount({}); ++section) {
      const classlib::TGridColumn& column = grid_.Columns()[model_.GridColumn(section)];
      if (!settings.SortField.empty() && column.FieldName == settings.SortField) sorted_section = section;
    }
    for (const classlib::TGridColumn& column : grid_.Columns()) {
      if (!settings.GroupField.empty() && column.FieldName == settings.GroupField) grouped = ToQt(column.Caption);
    }
    header.viewport()->update();
    header.setSortIndicatorShown(sorted_section >= 0);
    header.setSortIndicator(sorted_section,
                            settings.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    group_box_->setVisible(settings.GroupByBox);
    group_box_->setText(grouped.isEmpty()
                            ? QStringLiteral("Drag a column header here to group by that column")
                            : QStringLiteral("Grouped by: ") + grouped);
  }

  void HeaderMenu(const QPoint& at) {
    QHeaderView& header = *table_->horizontalHeader();
    const int section = header.logicalIndexAt(at);
    const classlib::TGridViewSettings settings = grid_.ViewSettings();
    QMenu menu(&header);
    QAction* group = menu.addAction(QStringLiteral("Group By This Column"));
    group->setEnabled(settings.ColumnGrouping && section >= 0);
    QAction* ungroup = menu.addAction(QStringLiteral("Clear Grouping"));
    ungroup->setEnabled(!settings.GroupField.empty());
    QAction* unsort = menu.addAction(QStringLiteral("Clear Sorting"));
    unsort->setEnabled(!settings.SortField.empty());
    QAction* unfilter = menu.addAction(QStringLiteral("Clear Filter"));
    unfilter->setEnabled(!settings.Filter.empty());
    // The choice as its action reports it (a click, a key, or an accessibility tool).
    QAction* chosen = nullptr;
    for (QAction* action : {group, ungroup, unsort, unfilter}) {
      QObject::connect(action, &QAction::triggered, [&chosen, action] { chosen = action; });
    }
    menu.exec(header.viewport()->mapToGlobal(at));
    if (chosen == nullptr) return;
    classlib::TGridViewSettings changed = settings;
    if (chosen == group && section >= 0 && section < model_.columnCount({})) {
      changed.GroupField = grid_.Columns()[model_.GridColumn(section)].FieldName;
    } else if (chosen == ungroup) {
      changed.GroupField.clear();
    } else if (chosen == unsort) {
      changed.SortField.clear();
      changed.SortDescending = false;
    } else if (chosen == unfilter) {
      changed.Filter.clear();
    }
    grid_.SetViewSettings(std::move(changed));
  }

  // A group's header row spans the row, so its text is not cut at the first column.
  void SpanGroupRows() {
    table_->clearSpans();
    const int columns = model_.columnCount({});
    if (columns < 2) return;
    for (std::size_t group = 0; group < grid_.Groups().size(); ++group) {
      table_->setSpan(grid_.GroupHeaderRow(group), 0, 1, columns);
    }
  }

  // The column's filter-by-value list: every value, the blanks, the non-blanks or all rows.
  void FilterMenu(int section, const QPoint& at) {
    if (section < 0 || section >= model_.columnCount({})) return;
    using TKind = classlib::TColumnFilterChoice::TKind;
    const std::size_t column = model_.GridColumn(section);
    const std::optional<classlib::TColumnFilterChoice> current = grid_.ColumnFilter(column);
    QMenu menu(header_);
    menu.setObjectName(ToQt(grid_.Name() + "FilterList"));
    std::vector<std::pair<QAction*, classlib::TColumnFilterChoice>> items;
    auto add = [&](const QString& text, classlib::TColumnFilterChoice choice) {
      QString shown = text;
      QAction* action = menu.addAction(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
      action->setCheckable(true);
      action->setChecked(current ? *current == choice : choice.Kind == TKind::All);
      items.emplace_back(action, std::move(choice));
    };
    add(QStringLiteral("(All)"), {TKind::All, {}});
    add(QStringLiteral("(Blanks)"), {TKind::Blanks, {}});
    add(QStringLiteral("(Non blanks)"), {TKind::NonBlanks, {}});
    menu.addSeparator();
    for (std::string& value : grid_.ColumnFilterValues(column)) {
      const QString text = GridShortText(value);
      add(text, {TKind::Value, std::move(value)});
    }
    const classlib::TColumnFilterChoice* chosen = nullptr;
    for (const auto& [action, choice] : items) {
      QObject::connect(action, &QAction::triggered, [&chosen, &choice = choice] { chosen = &choice; });
    }
    menu.exec(at);
    if (chosen != nullptr) grid_.SetColumnFilter(column, *chosen);
  }

  // Popped up without a nested loop: a choice clicks its item when the menu closes.
  void RowsMenu(const QPoint& at) {
    if (grid_.PopupMenu == nullptr) return;
    delete rows_menu_.data();
    rows_menu_ = new QMenu(table_);
    rows_menu_->setObjectName(ToQt(grid_.PopupMenu->Name()));
    FillQtMenu(*rows_menu_, *grid_.PopupMenu, *grid_.PopupMenu);
    rows_menu_->popup(table_->viewport()->mapToGlobal(at));
  }

  void SelectionFromView() {
    if (syncing_) return;
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
      const int row = model_.DataRow(index.row());
      if (row >= 0) rows.insert(row);
    }
    syncing_ = true;
    grid_.SetSelection(std::move(rows));
    syncing_ = false;
  }

  classlib::TDBGrid& grid_;
  GridTableModel model_;
  QTableView* table_;  // owned by the panel, as is the box; the header by the table
  GridHeader* header_;
  QLabel* group_box_;
  std::uint64_t generation_ = 0;
  bool syncing_ = false;
  std::optional<classlib::TDBGrid::TLook> applied_look_;
  std::unique_ptr<QObject> key_reporter_;
  std::unique_ptr<QObject> group_keys_;
  QPointer<QMenu> rows_menu_;
};

}  // namespace

void AddClipListViews(classlib::TForm& form, QWidget& list_panel) {
  if (classlib::TEdit* search = form.SearchBoxPart()) {
    EditBoxLook look{QStringLiteral(" Quick Search Filter (Ctrl+F):"),
                     QStringLiteral("filter clips using these strings"), true};
    look.choices = form.SearchChoicesPart();
    search->SetView(MakeEditBoxView(*search, list_panel, look));
  }
  if (classlib::TDBGrid* grid = form.GridPart()) {
    grid->SetView(std::make_unique<GridView>(*grid, list_panel));
  }
}

void RemoveClipListViews(classlib::TForm& form) {
  if (classlib::TEdit* search = form.SearchBoxPart()) search->SetView(nullptr);
  if (classlib::TComboBox* choices = form.SearchChoicesPart()) choices->SetView(nullptr);
  if (classlib::TDBGrid* grid = form.GridPart()) grid->SetView(nullptr);
}

}  // namespace qtview
