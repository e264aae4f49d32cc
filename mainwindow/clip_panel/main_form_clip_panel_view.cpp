// TMainForm's clip panel display rules: which tabs show for the current clip (text or image
// mode and the formats it holds), the title field's place, the picture of an image clip, and
// the texts a clip row shows (excerpt and title).
#include "mainwindow/form/main_form.h"

#include "actions/text_placeholders.h"
#include "capture/clip_row_texts.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/message_box.h"

namespace mainwindow {

void TMainForm::SetupClipPanel() {
  ClipPanel.MemoRichEdit.SetEnabled(false);
  ClipPanel.PageControlClipView.SetActivePage(&ClipPanel.TabSheetMemo);
  SetClipViewModeText("text");
}

void TMainForm::SetClipViewModeText(const std::string& mode) {
  classlib::TClipPanel& panel = ClipPanel;
  ClipViewMode = mode;
  classlib::TTabSheet* const was_active = panel.PageControlClipView.ActivePage();
  if (mode == "text") {
    panel.TabSheetMemo.SetTabVisible(true);
    panel.TabSheetImage.SetTabVisible(false);
    panel.ImageFile.clear();
    panel.ImageEnView.Clear();
  } else if (mode == "image") {
    panel.TabSheetMemo.SetTabVisible(true);
    panel.TabSheetImage.SetTabVisible(true);
    if (was_active == &panel.TabSheetMemo) {
      panel.PageControlClipView.SetActivePage(&panel.TabSheetImage);
    }
  } else {
    desktop::ShowMessageBox("Internal error in SetClipViewModeText; unknown mode: " + mode, "",
                            desktop::MessageBoxButtons::kOk);
  }
  const auto has = [this](const char* tag) {
    return CurrentClipFormats.find(tag) != std::string::npos;
  };
  panel.TabSheetBlobInfo.SetTabVisible(!CurrentClipBlobInfo.empty());
  panel.TabSheetUnicode.SetTabVisible(has("UNI"));
  panel.TabSheetRichText.SetTabVisible(has("RCH"));
  panel.TabSheetHtmlSource.SetTabVisible(has("HTM"));
  panel.TabSheetHtmlPreview.SetTabVisible(has("HTM"));
  if (mode != "image") panel.TabSheetImage.SetTabVisible(false);
  panel.TabSheetDetails.SetTabVisible(currentClipIndex > 0);
  if (was_active == nullptr || !was_active->TabVisible()) {
    panel.PageControlClipView.SetActivePage(mode == "image" ? &panel.TabSheetImage
                                                            : &panel.TabSheetMemo);
  }
  FixupClipViewActiveTab();
  panel.Changed();
}

void TMainForm::FixupClipViewActiveTab() {
  // The title field stays above the page control in every mode, so nothing moves for the text
  // and image sheets; a format sheet is filled from the clip's blob as it is shown. The page
  // control refuses sheets of another control, so no unknown tab can be active.
  classlib::TClipPanel& panel = ClipPanel;
  const classlib::TTabSheet* active = panel.PageControlClipView.ActivePage();
  if (active == &panel.TabSheetBlobInfo) {
    FillBlobInfoPanel(CurrentClipBlob);
  } else if (active == &panel.TabSheetRichText) {
    LoadClipViewRtfTab(CurrentClipBlob);
  } else if (active == &panel.TabSheetHtmlSource) {
    LoadClipViewHtmlSourceTab(CurrentClipBlob);
  } else if (active == &panel.TabSheetHtmlPreview) {
    LoadClipViewHtmlPreviewTab(CurrentClipBlob);
  } else if (active == &panel.TabSheetUnicode) {
    LoadClipViewUnicodeTab(CurrentClipBlob);
  } else if (active == &panel.TabSheetDetails) {
    FillDbInfoListView();
  }
}

bool TMainForm::LoadAnsSwitchViewClipExternalFile(const std::string& path) {
  ClipPanel.ImageFile = path;
  ClipPanel.ImageEnView.LoadFromFile(path);
  SetClipViewModeText("image");
  UpdateImageZoomCaption();
  return true;
}

std::string TMainForm::MakeExcerpt(const std::string& text) const {
  return capture::MakeClipExcerpt(text, static_cast<std::size_t>(MaxExcerptSize));
}

std::string TMainForm::BuildClipTitle(bool note, const std::string& explicit_title,
                                      const std::string& clip_text,
                                      const std::string& title_template) {
  if (!explicit_title.empty()) return explicit_title;
  if (note) return options_->acEditManualNoteTitle.Text();
  std::string title = title_template.empty() ? "%date% (%productname%)" : title_template;
  actions::ReplaceAllOccurrences(title, "%shortexcerpt%", capture::MakeShortExcerpt(clip_text),
                                 false);
  return actions::ExpandTextVariables(title, false, SourceWindow,
                                      options_->CustomDateEdit.Text());
}

}  // namespace mainwindow
