// The clip panel's widgets: the highlight box's row, the title line, and a tab widget with its tabs at the bottom whose
// pages are the clip text memo (the rich memo's view, marks included), the clip's picture and
// the other formats' sheets. A tab shows while its sheet's tab is visible. What the user types
// goes back to the model's controls.
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/classlib/clip_panel.h"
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
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      tabs_->setTabVisible(static_cast<int>(i), sheets_[i]->TabVisible());
      if (sheets_[i] == model_.PageControlClipView.ActivePage()) {
        tabs_->setCurrentIndex(static_cast<int>(i));
      }
    }
    refreshing_ = false;
  }

 private:
  classlib::TClipPanel& model_;
  // Owned by the parent widget.
  QLineEdit* title_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLabel* picture_ = nullptr;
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
