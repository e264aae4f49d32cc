// The clip panel's widgets: the highlight box's row, the title line, and a tab widget with its tabs at the bottom whose
// pages are the clip text memo (the rich memo's view, marks included), the clip's picture and
// the other formats' sheets (blob information, rich text, HTML source, the HTML preview and the
// Unicode text). A tab shows while its sheet's tab is visible. What the user types goes back to
// the model's controls.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/classlib/clip_panel.h"
#include "platform/classlib/rich_document.h"
#include "platform/qt/qt_format_widgets.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

class ClipPanelView final : public classlib::TView {
 public:
  ClipPanelView(classlib::TClipPanel& model, QWidget& parent) : model_(model) {
    auto* layout = new QVBoxLayout(&parent);
    if (model.HighlightBox != nullptr) {
      const EditBoxLook look{QStringLiteral(" Highlight: "), QStringLiteral("Highlight terms")};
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
        memo_ = new QPlainTextEdit(page);
        memo_->setObjectName(ToQt(model.MemoRichEdit.Name()));
        sheet_layout->addWidget(memo_);
      } else if (sheet == &model.TabSheetImage) {
        auto* scroll = new QScrollArea;
        picture_ = new QLabel;
        picture_->setAlignment(Qt::AlignCenter);
        scroll->setWidget(picture_);
        scroll->setWidgetResizable(true);
        page = scroll;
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
    if (model_.ImageFile != shown_image_) {
      shown_image_ = model_.ImageFile;
      picture_->setPixmap(shown_image_.empty() ? QPixmap() : QPixmap(ToQt(shown_image_)));
    }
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

  static QString Unicode(const classlib::TRichEdit& edit) {
    return QString::fromUtf16(edit.UnicodeText().data(), static_cast<qsizetype>(edit.UnicodeText().size()));
  }

  // Each sheet's contents, shown anew only when the model's changed.
  void ShowFormatSheets() {
    const auto show_text = [](QPlainTextEdit* widget, const QString& text) {
      if (widget != nullptr && widget->toPlainText() != text) widget->setPlainText(text);
    };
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
  QPlainTextEdit* blob_info_ = nullptr;
  QTextBrowser* rich_text_ = nullptr;
  QPlainTextEdit* html_source_ = nullptr;
  SafeHtmlBrowser* preview_ = nullptr;
  QPlainTextEdit* unicode_ = nullptr;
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
