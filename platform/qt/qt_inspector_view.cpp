// The chunk inspector tool window (the blob interrogator): the source buttons beside their
// explanation on top, the chunk list on the left with its right-click menu, the pages of the
// selected chunk on the right (text, rich text, image, welcome, hex) above the information
// memo, and the menu bar. A page shows while its sheet's tab is visible. The window opens
// whole on the screen's work area.
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/classlib/chunk_inspector_parts.h"
#include "platform/classlib/rich_document.h"
#include "platform/qt/qt_format_widgets.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

// The length is passed along, so a zero code unit inside the text does not end it.
QString ToQtUnicode(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The window's close box asks the form, which hides itself; the window follows the form.
class InspectorWindow final : public QMainWindow {
 public:
  explicit InspectorWindow(classlib::TForm& form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Left accepted, the event would let Qt hide the window before the form has answered.
    event->ignore();
    form_.PostMessage(classlib::WM_CLOSE, 0, 0);
  }

 private:
  classlib::TForm& form_;
};

// The constructor builds the widgets once and Refresh copies the parts' state into them. What the
// user does goes the other way, to the parts, and shows here at the next Refresh. The view holds
// references to the form and the parts, so both must outlive it.
class InspectorView final : public classlib::TView {
 public:
  InspectorView(classlib::TForm& form, classlib::TChunkInspectorParts& parts)
      : form_(form), parts_(parts), window_(form) {
    window_.setObjectName(ToQt(form.Name()));
    window_.setMinimumSize(form.MinWidth, form.MinHeight);
    window_.resize(form.Placement.Width, form.Placement.Height);
    if (form.StayOnTop()) window_.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The menu is the one part that may be null here; the others are used unchecked.
    if (parts.MainMenu != nullptr) {
      for (const auto& top : parts.MainMenu->Items()) {
        FillQtMenu(*window_.menuBar()->addMenu(ToQt(top->Caption())), *top, *parts.MainMenu);
      }
    }
    auto* central = new QWidget(&window_);
    auto* outer = new QVBoxLayout(central);
    auto* top = new QHBoxLayout();
    for (classlib::TSpeedButton* button : parts.SourceButtons) {
      auto* push = new QPushButton(ToQt(button->Caption()), central);
      push->setObjectName(ToQt(button->Name()));
      push->setCheckable(true);
      push->setAutoExclusive(true);
      // clicked comes from a press and not from setChecked, so Refresh can set the buttons without
      // pressing the model again.
      QObject::connect(push, &QPushButton::clicked, [button] { button->Press(); });
      top->addWidget(push);
      buttons_.push_back({button, push});
    }
    auto* explanation = new QLabel(ToQt(parts.Explanation->Caption()), central);
    explanation->setWordWrap(true);
    top->addWidget(explanation, 1);
    outer->addLayout(top);
    auto* split = new QSplitter(Qt::Horizontal, central);
    // The list's row order is the model's item order, so a row index serves as the item index in
    // both directions.
    list_ = new QTreeWidget(split);
    list_->setObjectName(ToQt(parts.Chunks->Name()));
    list_->setRootIsDecorated(false);
    QStringList headers;
    for (const classlib::TListColumn& column : parts.Chunks->Columns()) headers << ToQt(column.Caption);
    list_->setHeaderLabels(headers);
    for (std::size_t i = 0; i < parts.Chunks->Columns().size(); ++i) {
      list_->setColumnWidth(static_cast<int>(i), parts.Chunks->Columns()[i].Width);
    }
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Clearing the list reports a null current item, and Refresh selects rows itself; neither is a
    // click by the user.
    QObject::connect(list_, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* item) {
      if (refreshing_ || item == nullptr) return;
      parts_.Chunks->ClickItem(list_->indexOfTopLevelItem(item));
    });
    QObject::connect(list_, &QTreeWidget::customContextMenuRequested, [this](const QPoint& at) {
      if (parts_.Chunks->PopupMenu == nullptr) return;
      // Filled anew at each request, so the menu shows the model's items as they are at that
      // moment.
      QMenu menu;
      FillQtMenu(menu, *parts_.Chunks->PopupMenu, *parts_.Chunks->PopupMenu);
      // The position is relative to the viewport, below the header, and not to the whole list.
      menu.exec(list_->viewport()->mapToGlobal(at));
    });
    auto* right = new QWidget(split);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(right);
    tabs_->setObjectName(ToQt(parts.Pages->Name()));
    text_ = new QPlainTextEdit;
    text_->setReadOnly(true);
    AddSheet(parts.TextSheet, text_);
    rich_ = new QTextBrowser;
    AddSheet(parts.RichTextSheet, rich_);
    auto* image_page = new QWidget;
    auto* image_layout = new QVBoxLayout(image_page);
    auto* scroll = new QScrollArea(image_page);
    picture_ = new QLabel;
    picture_->setAlignment(Qt::AlignCenter);
    scroll->setWidget(picture_);
    // The label grows to fill the area, which centres a small picture; a larger one gets scroll
    // bars.
    scroll->setWidgetResizable(true);
    image_layout->addWidget(scroll, 1);
    image_info_ = new QLabel(image_page);
    image_info_->setAlignment(Qt::AlignHCenter);
    image_layout->addWidget(image_info_);
    AddSheet(parts.ImageSheet, image_page);
    intro_ = new QPlainTextEdit;
    intro_->setReadOnly(true);
    AddSheet(parts.IntroSheet, intro_);
    hex_ = new QPlainTextEdit;
    hex_->setReadOnly(true);
    // With a fixed-width font and no wrapping, the columns of the dump stay aligned.
    hex_->setLineWrapMode(QPlainTextEdit::NoWrap);
    hex_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    AddSheet(parts.HexSheet, hex_);
    right_layout->addWidget(tabs_, 1);
    info_ = new QPlainTextEdit(right);
    info_->setObjectName(ToQt(parts.Info->Name()));
    info_->setReadOnly(true);
    info_->setMaximumHeight(120);
    right_layout->addWidget(info_);
    split->addWidget(list_);
    split->addWidget(right);
    // Index 1 is the right-hand side: it takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);
    window_.setCentralWidget(central);
    // Connected after the sheets are added, because adding the first tab already reports index 0:
    // that would reach the model as a click, and before sheets_ has its entry.
    QObject::connect(tabs_, &QTabWidget::currentChanged, [this](int index) {
      if (refreshing_ || index < 0) return;
      parts_.Pages->ClickTab(*sheets_[static_cast<std::size_t>(index)]);
    });
  }

  void Refresh() override {
    // Selecting rows and tabs below emits the same signals as the user does; while this is set
    // their handlers return at once, so the model does not hear its own state back as clicks.
    refreshing_ = true;
    window_.setWindowTitle(ToQt(form_.Caption()));
    // Qt will not uncheck the checked button of an exclusive set, but checking another one
    // releases it, so the order of the buttons does not matter.
    for (auto& [model, push] : buttons_) push->setChecked(model->Down());
    ShowList();
    text_->setPlainText(ToQtUnicode(parts_.Text->UnicodeText()));
    rich_->setHtml(QString::fromStdString(classlib::RichDocumentToHtml(parts_.RichText->Document())));
    const TBitmap& bitmap = parts_.Image->Bitmap();
    // An empty bitmap sets a null pixmap, which removes the picture of the chunk shown before.
    picture_->setPixmap(bitmap.Empty() ? QPixmap() : QPixmap::fromImage(ToQImage(bitmap)));
    image_info_->setText(ToQt(parts_.ImageInfo->Caption()));
    intro_->setPlainText(ToQtUnicode(parts_.Intro->UnicodeText()));
    QStringList lines;
    for (const std::string& line : classlib::HexDumpLines(parts_.Hex->Bytes(), 16)) lines << ToQt(line);
    hex_->setPlainText(lines.join('\n'));
    info_->setPlainText(ToQtUnicode(parts_.Info->UnicodeText()));
    info_->setVisible(parts_.InfoPanel->Visible());
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      tabs_->setTabText(static_cast<int>(i), ToQt(sheets_[i]->Caption()));
      // Hiding the current tab makes Qt choose another one. The active page is selected in its own
      // turn of the loop, and tabs hidden after it are not current, so the active page is the one
      // left showing.
      tabs_->setTabVisible(static_cast<int>(i), sheets_[i]->TabVisible());
      if (sheets_[i] == parts_.Pages->ActivePage()) tabs_->setCurrentIndex(static_cast<int>(i));
    }
    // Runs only when the two differ, so a window already showing is not moved by a refresh. It is
    // placed before it is shown, with its contents already filled in.
    if (window_.isVisible() != form_.Visible()) {
      if (form_.Visible()) PlaceOnWorkArea();
      window_.setVisible(form_.Visible());
    }
    refreshing_ = false;
  }

 private:
  // The whole window, frame included, on the screen's work area: no larger than it and
  // centred on it when it would reach past an edge.
  void PlaceOnWorkArea() {
    QScreen* screen = window_.screen() != nullptr ? window_.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // Before the first show there is no frame yet: allow for a usual title bar and border.
    const QMargins frame = window_.isVisible() || window_.testAttribute(Qt::WA_WState_Created)
                               ? QMargins(window_.geometry().left() - window_.frameGeometry().left(),
                                          window_.geometry().top() - window_.frameGeometry().top(),
                                          window_.frameGeometry().right() - window_.geometry().right(),
                                          window_.frameGeometry().bottom() - window_.geometry().bottom())
                               : QMargins(4, 30, 4, 4);
    // With a work area of 1366 by 728 and the assumed margins, room is 1358 by 694: 8 off the
    // width and 34 off the height.
    const QSize room = area.size().shrunkBy(frame);
    // The minimum comes down first, since resize cannot go below it. With the room above, a window
    // of 1400 by 800 becomes 1358 by 694.
    window_.setMinimumSize(window_.minimumSize().boundedTo(room));
    window_.resize(window_.size().boundedTo(room));
    // pos and move count from the frame's corner while size leaves the frame out, so the margins
    // are added back before comparing with the area.
    const QRect outer(window_.pos(), window_.size().grownBy(frame));
    if (!area.contains(outer)) {
      QRect centred(QPoint(0, 0), window_.size().grownBy(frame));
      centred.moveCenter(area.center());
      window_.move(centred.topLeft());
    }
  }

  // Tab and sheet are appended together and a hidden tab keeps its index, so tab i always belongs
  // to sheets_[i]. The tab widget takes ownership of the page.
  void AddSheet(classlib::TTabSheet* sheet, QWidget* page) {
    page->setObjectName(ToQt(sheet->Name()));
    tabs_->addTab(page, ToQt(sheet->Caption()));
    sheets_.push_back(sheet);
  }

  // Rows are rebuilt only when they changed: a selection made in the list must not delete
  // the item its own signal is about.
  void ShowList() {
    const classlib::TListView& chunks = *parts_.Chunks;
    std::vector<QStringList> rows;
    for (const classlib::TListItem& row : chunks.Items()) {
      QStringList cells{ToQt(row.Caption)};
      for (const std::string& cell : row.SubItems) cells << ToQt(cell);
      rows.push_back(cells);
    }
    // Only the cell texts are compared. When they are equal the existing items stay, along with
    // the list's scroll position.
    if (rows != shown_rows_) {
      shown_rows_ = rows;
      list_->clear();
      for (const QStringList& cells : rows) list_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    // A negative index means no selection in the model and leaves the list's current row as it is.
    // Selecting the row that is already current emits nothing.
    if (chunks.ItemIndex() >= 0) list_->setCurrentItem(list_->topLevelItem(chunks.ItemIndex()));
  }

  classlib::TForm& form_;
  classlib::TChunkInspectorParts& parts_;
  InspectorWindow window_;
  // Each model button with the push button that shows it; the window owns the push buttons.
  std::vector<std::pair<classlib::TSpeedButton*, QPushButton*>> buttons_;
  std::vector<classlib::TTabSheet*> sheets_;
  // The cell texts last put into list_, kept to tell whether the rows must be rebuilt.
  std::vector<QStringList> shown_rows_;
  // Owned by the window.
  QTreeWidget* list_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QTextBrowser* rich_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* image_info_ = nullptr;
  QPlainTextEdit* intro_ = nullptr;
  QPlainTextEdit* hex_ = nullptr;
  QPlainTextEdit* info_ = nullptr;
  // True for the length of Refresh; the list and tab handlers ignore signals meanwhile.
  bool refreshing_ = false;
};

}  // namespace

// The form must already have its inspector part, which is dereferenced here without a check.
std::unique_ptr<classlib::TView> MakeInspectorView(classlib::TForm& form) {
  return std::make_unique<InspectorView>(form, *form.InspectorPart());
}

}  // namespace qtview
