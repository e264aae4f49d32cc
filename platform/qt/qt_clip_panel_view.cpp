// The clip panel's widgets: the highlight box's row, the title line, and a tab widget with its tabs at the bottom whose
// pages are the clip text memo (the rich memo's view, marks included) under its toolbar, the
// clip's picture (shrunk to fit or at the image view's zoom) under its toolbar, and the other
// formats' sheets (blob information, rich text, HTML source, the HTML preview and the Unicode
// text) and the clip's database fields. A tab shows while its sheet's tab is visible. What the user types goes back to the
// model's controls; the picture's zoom goes back to the image view, and the mouse zooms
// (Ctrl with the wheel) and scrolls (dragging) it.
#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPoint>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/clip_panel.h"
#include "platform/classlib/rich_document.h"
#include "platform/qt/qt_format_widgets.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_memo_text_edit.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_picture_mouse.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_wrapping_toolbar.h"

namespace qtview {
namespace {

// Runs a callback whenever the watched widget is resized.
class ResizeWatcher final : public QObject {
 public:
  explicit ResizeWatcher(std::function<void()> resized) : resized_(std::move(resized)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) resized_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> resized_;
};

class ClipPanelView final : public classlib::TView {
 public:
  ClipPanelView(classlib::TClipPanel& model, QWidget& parent) : model_(model) {
    auto* layout = new QVBoxLayout(&parent);
    if (model.HighlightBox != nullptr) {
      EditBoxLook look{QStringLiteral(" Highlight: "), QStringLiteral("Highlight terms")};
      look.command = model.HighlightClearItem;
      model.HighlightBox->SetView(MakeEditBoxView(*model.HighlightBox, parent, look));
    }
    title_ = new QLineEdit(&parent);
    title_->setObjectName("TitleEdit");
    layout->addWidget(title_);
    tabs_ = new QTabWidget(&parent);
    tabs_->setObjectName("PageControlClipView");
    tabs_->setTabPosition(QTabWidget::South);
    layout->addWidget(tabs_);
    for (classlib::TTabSheet* sheet : model.PageControlClipView.Pages()) {
      QWidget* page = nullptr;
      if (sheet == &model.TabSheetMemo) {
        page = new QWidget;
        auto* sheet_layout = new QVBoxLayout(page);
        sheet_layout->setContentsMargins(0, 0, 0, 0);
        AddToolbar(model.MemoToolbar, *sheet_layout, *page);
        memo_ = new MemoTextEdit(page);
        memo_->setObjectName(ToQt(model.MemoRichEdit.Name()));
        sheet_layout->addWidget(memo_);
      } else if (sheet == &model.TabSheetImage) {
        page = new QWidget;
        auto* sheet_layout = new QVBoxLayout(page);
        sheet_layout->setContentsMargins(0, 0, 0, 0);
        AddToolbar(model.ImageToolbar, *sheet_layout, *page);
        scroll_ = new QScrollArea(page);
        scroll_->setObjectName(ToQt(model.ImageEnView.Name()));
        picture_ = new QLabel;
        picture_->setAlignment(Qt::AlignCenter);
        scroll_->setWidget(picture_);
        scroll_->setWidgetResizable(true);
        sheet_layout->addWidget(scroll_, 1);
        resize_watcher_ = std::make_unique<ResizeWatcher>([this] { ShowPicture(); });
        scroll_->viewport()->installEventFilter(resize_watcher_.get());
        picture_mouse_ = WatchPictureMouse(*scroll_, model.ImageEnView, [this] { ShowPicture(); });
      } else if (sheet == &model.TabSheetBlobInfo) {
        page = MakeBlobInfoPage();
      } else if (sheet == &model.TabSheetRichText) {
        rich_text_ = new QTextBrowser;
        rich_text_->setObjectName(ToQt(model.RichViewClip.Name()));
        rich_text_->setOpenLinks(false);
        page = Wrapped(rich_text_);
      } else if (sheet == &model.TabSheetHtmlSource) {
        html_source_ = ReadOnlyText(model.RichEditHtmlSource);
        page = Wrapped(html_source_);
      } else if (sheet == &model.TabSheetHtmlPreview) {
        preview_ = new SafeHtmlBrowser(model.EmbeddedWBHtmlPreview, nullptr);
        preview_->setObjectName(ToQt(model.EmbeddedWBHtmlPreview.Name()));
        page = Wrapped(preview_);
      } else if (sheet == &model.TabSheetUnicode) {
        unicode_ = ReadOnlyText(model.RichEditUnicode);
        QFont font(ToQt(model.RichEditUnicode.FontName));
        unicode_->setFont(font);
        page = Wrapped(unicode_);
      } else if (sheet == &model.TabSheetDetails) {
        page = Wrapped(MakeDbDetailsList());
      } else {
        page = new QLabel;
      }
      page->setObjectName(ToQt(sheet->Name()));
      tabs_->addTab(page, ToQt(sheet->Caption()));
      sheets_.push_back(sheet);
    }
    QObject::connect(title_, &QLineEdit::textEdited,
                     [this](const QString& text) { model_.TitleEdit.SetText(FromQt(text)); });
    QObject::connect(tabs_, &QTabWidget::currentChanged, [this](int index) {
      if (refreshing_ || index < 0) return;
      model_.PageControlClipView.ClickTab(*sheets_[static_cast<std::size_t>(index)]);
    });
    title_reporter_ = ReportFocusAndKeys(*title_, model_.TitleEdit);
    memo_reporter_ = ReportFocusAndKeys(*memo_, model_.MemoRichEdit);
    // The memo shows its text and marks itself, as they change.
    model_.MemoRichEdit.SetView(MakeRichMemoView(model_.MemoRichEdit, *memo_));
    Refresh();
  }
  ~ClipPanelView() override {
    model_.MemoRichEdit.SetView(nullptr);
    if (model_.HighlightBox != nullptr) model_.HighlightBox->SetView(nullptr);
  }
  ClipPanelView(const ClipPanelView&) = delete;
  ClipPanelView& operator=(const ClipPanelView&) = delete;

  void Refresh() override {
    refreshing_ = true;
    if (title_->text() != ToQt(model_.TitleEdit.Text())) title_->setText(ToQt(model_.TitleEdit.Text()));
    title_->setEnabled(model_.TitleEdit.Enabled());
    memo_->setEnabled(model_.MemoRichEdit.Enabled());
    ShowPicture();
    ShowToolbars();
    ShowFormatSheets();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      tabs_->setTabVisible(static_cast<int>(i), sheets_[i]->TabVisible());
      if (sheets_[i] == model_.PageControlClipView.ActivePage()) {
        tabs_->setCurrentIndex(static_cast<int>(i));
      }
    }
    refreshing_ = false;
  }

 private:
  // A toolbar over a menu model's items: a click clicks the item, auto-check items are
  // checkable, a submenu item's button drops its menu down, captions and checks follow the
  // model at each refresh.
  void AddToolbar(classlib::TMenuItem* model, QVBoxLayout& layout, QWidget& page) {
    if (model == nullptr) return;
    auto* bar = new WrappingToolBar(&page);
    bar->setObjectName(ToQt(model->Name()));
    for (const auto& item : model->Items()) {
      QAction* action = bar->AddTextAction(ToQt(item->Caption()));
      action->setObjectName(ToQt(item->Name()));
      action->setCheckable(item->AutoCheck);
      if (!item->Hint.empty()) action->setToolTip(ToQt(item->Hint));
      classlib::TMenuItem* target = item.get();
      if (item->Submenu || !item->Items().empty()) AddDropDown(*bar, *action, *target);
      QObject::connect(action, &QAction::triggered, [this, target] {
        if (!refreshing_) target->Click();
      });
      actions_.push_back({target, action});
    }
    layout.addWidget(bar);
  }

  // The item's sub-items drop down under its button at a click; the menu follows the model,
  // which the program may fill anew between showings. It pops up without a loop of its own
  // (a tool button's menu would run one), so the program's loop goes on while it shows.
  static void AddDropDown(WrappingToolBar& bar, QAction& action, classlib::TMenuItem& item) {
    auto* menu = new QMenu(&bar);
    menu->setObjectName(ToQt(item.Name() + "Menu"));
    FillQtMenu(*menu, item, item);
    QToolButton* button = nullptr;
    for (auto* candidate : bar.findChildren<QToolButton*>()) {
      if (candidate->defaultAction() == &action) button = candidate;
    }
    if (button == nullptr) return;
    QObject::connect(&action, &QAction::triggered, menu, [menu, button] {
      menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
  }

  void ShowToolbars() {
    for (auto& [item, action] : actions_) {
      if (action->text() != ToQt(item->Caption())) action->setText(ToQt(item->Caption()));
      action->setChecked(item->Checked);
      action->setEnabled(item->Enabled);
      action->setVisible(item->Visible);
    }
  }

  // The picture at the image view's zoom; while it shrinks to fit, a picture larger than the
  // page is drawn at the zoom that fits it, and that zoom goes back to the model.
  void ShowPicture() {
    if (picture_ == nullptr) return;
    classlib::TImageEnView& view = model_.ImageEnView;
    const TBitmap& bitmap = view.Bitmap();
    if (bitmap.Empty()) {
      shown_image_.clear();
      source_ = QPixmap();
      shown_size_ = QSize();
      picture_->setPixmap(QPixmap());
      return;
    }
    if (shown_image_ != model_.ImageFile || source_.width() != bitmap.Width() ||
        source_.height() != bitmap.Height()) {
      shown_image_ = model_.ImageFile;
      source_ = QPixmap::fromImage(ToQImage(bitmap));
      shown_size_ = QSize();
    }
    double zoom = view.Zoom;
    // A zoom the user chose with the mouse stays until another picture comes.
    if (view.AutoShrink && !view.ZoomedByUser()) {
      const QSize area = scroll_->viewport()->size();
      const double fit = std::min(100.0 * area.width() / bitmap.Width(), 100.0 * area.height() / bitmap.Height());
      zoom = std::min(100.0, fit);
    }
    zoom = std::max(zoom, 1.0);
    const QSize size(std::max(1, static_cast<int>(bitmap.Width() * zoom / 100)),
                     std::max(1, static_cast<int>(bitmap.Height() * zoom / 100)));
    const Qt::TransformationMode filter =
        view.FastLinearFilter ? Qt::SmoothTransformation : Qt::FastTransformation;
    // A refresh that changes neither the picture nor its size scales nothing.
    if (size != shown_size_ || filter != shown_filter_) {
      shown_size_ = size;
      shown_filter_ = filter;
      picture_->setPixmap(size == source_.size() ? source_ : source_.scaled(size, Qt::IgnoreAspectRatio, filter));
    }
    if (zoom != view.Zoom) {
      // Told after this refresh: the model's answer refreshes the panel again.
      QTimer::singleShot(0, picture_, [&view, zoom] { view.ZoomChangedByView(zoom); });
    }
  }

  // A sheet's page holding one widget, which keeps its own name.
  static QWidget* Wrapped(QWidget* widget) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    return page;
  }

  static QPlainTextEdit* ReadOnlyText(const classlib::TRichEdit& model) {
    auto* text = new QPlainTextEdit;
    text->setObjectName(ToQt(model.Name()));
    text->setReadOnly(true);
    text->setStyleSheet(QStringLiteral("background: #FFFFE1"));  // the tooltip background
    return text;
  }

  QWidget* MakeBlobInfoPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* about = new QGroupBox(QStringLiteral(" Clipboard Blob Info "), page);
    auto* about_layout = new QVBoxLayout(about);
    auto* explanation = new QLabel(QStringLiteral(
        "A clip blob can store extended data associated with a clipboard clip, in multiple "
        "formats.  These formats may include HTML, RichText, or other visual mark-up formats, "
        "graphics images, or proprietary formats specific to a given application."), about);
    explanation->setWordWrap(true);
    about_layout->addWidget(explanation);
    layout->addWidget(about);
    auto* data = new QGroupBox(QStringLiteral(" Clipboard Blob Data "), page);
    auto* data_layout = new QVBoxLayout(data);
    blob_info_ = ReadOnlyText(model_.MemoClipboardBlobInfo);
    data_layout->addWidget(blob_info_);
    layout->addWidget(data, 1);
    return page;
  }

  // Two read-only columns, the field's name and its value.
  QTreeWidget* MakeDbDetailsList() {
    const classlib::TListView& model = model_.ListViewDbDetails;
    db_details_ = new QTreeWidget;
    db_details_->setObjectName(ToQt(model.Name()));
    db_details_->setRootIsDecorated(false);
    db_details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const classlib::TListColumn& column : model.Columns()) headers << ToQt(column.Caption);
    db_details_->setHeaderLabels(headers);
    db_details_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return db_details_;
  }

  void ShowDbDetails() {
    if (db_details_ == nullptr) return;
    std::vector<std::pair<std::string, std::string>> rows;
    for (const classlib::TListItem& item : model_.ListViewDbDetails.Items()) {
      rows.emplace_back(item.Caption, item.SubItems.empty() ? std::string() : item.SubItems.front());
    }
    if (rows == shown_db_details_) return;
    shown_db_details_ = std::move(rows);
    db_details_->clear();
    for (const auto& [field, value] : shown_db_details_) {
      new QTreeWidgetItem(db_details_, QStringList{ToQt(field), ToQt(value)});
    }
  }

  static QString Unicode(const classlib::TRichEdit& edit) {
    return QString::fromUtf16(edit.UnicodeText().data(), static_cast<qsizetype>(edit.UnicodeText().size()));
  }

  // Each sheet's contents, shown anew only when the model's changed.
  void ShowFormatSheets() {
    const auto show_text = [](QPlainTextEdit* widget, const QString& text) {
      if (widget != nullptr && widget->toPlainText() != text) widget->setPlainText(text);
    };
    ShowDbDetails();
    show_text(blob_info_, Unicode(model_.MemoClipboardBlobInfo));
    show_text(html_source_, Unicode(model_.RichEditHtmlSource));
    show_text(unicode_, Unicode(model_.RichEditUnicode));
    if (rich_text_ != nullptr) {
      const std::string html = classlib::RichDocumentToHtml(model_.RichViewClip.Document());
      if (html != shown_rich_html_) {
        shown_rich_html_ = html;
        rich_text_->setHtml(QString::fromStdString(html));
      }
    }
    if (preview_ != nullptr && model_.EmbeddedWBHtmlPreview.Html() != shown_preview_) {
      shown_preview_ = model_.EmbeddedWBHtmlPreview.Html();
      preview_->ShowModel();
    }
  }

  classlib::TClipPanel& model_;
  // Owned by the parent widget.
  QLineEdit* title_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLabel* picture_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPixmap source_;
  QSize shown_size_;
  Qt::TransformationMode shown_filter_ = Qt::FastTransformation;
  std::unique_ptr<ResizeWatcher> resize_watcher_;
  std::unique_ptr<QObject> picture_mouse_;
  std::vector<std::pair<classlib::TMenuItem*, QAction*>> actions_;
  QPlainTextEdit* blob_info_ = nullptr;
  QTextBrowser* rich_text_ = nullptr;
  QPlainTextEdit* html_source_ = nullptr;
  SafeHtmlBrowser* preview_ = nullptr;
  QPlainTextEdit* unicode_ = nullptr;
  QTreeWidget* db_details_ = nullptr;
  std::vector<std::pair<std::string, std::string>> shown_db_details_;
  std::string shown_rich_html_;
  std::string shown_preview_;
  std::vector<classlib::TTabSheet*> sheets_;
  std::string shown_image_;
  bool refreshing_ = false;
  std::unique_ptr<QObject> title_reporter_;
  std::unique_ptr<QObject> memo_reporter_;
};

}  // namespace

std::unique_ptr<classlib::TView> MakeClipPanelView(classlib::TClipPanel& panel, QWidget& parent) {
  return std::make_unique<ClipPanelView>(panel, parent);
}

}  // namespace qtview
