// TMainForm's side of the blob interrogator and the format rule editor: both forms made with
// the main window, the Tools menu item that opens the interrogator, and its refresh while it
// is visible.
#include "mainwindow/form/main_form.h"

namespace mainwindow {
namespace {

// Passes each request of the interrogator straight on to the main form and keeps no copy, so every
// answer reflects the form's state at the time of the call.
class MainFormBlobHost final : public TClipboardBlobHost {
 public:
  explicit MainFormBlobHost(TMainForm& form) : form_(form) {}
  capture::KvClipBlob& GetCurrentClipBlob() override { return form_.GetCurrentClipBlob(); }
  void RefreshCurrentClipBlobIfStale() override { form_.RefreshCurrentClipBlobIfStale(); }
  std::string GetCurrentClipText() const override { return form_.GetCurrentClipText(); }
  std::string GetCurrentClipImageFile() const override { return form_.GetCurrentClipImageFile(); }
  void Beep() override { form_.Platform().Beep(); }

 private:
  TMainForm& form_;
};

}  // namespace

void TMainForm::SetupFormatViews() {
  // Made before the interrogator, which keeps a reference to this host and needs it for its whole
  // life.
  blob_form_host_ = std::make_unique<MainFormBlobHost>(*this);
  desktop::Platform& platform = platform_;
  // The main form itself goes in as the image setter, the fourth argument.
  ClipboardBlobForm = std::make_unique<TClipboardBlobForm>(
      *blob_form_host_, platform.Formats(), platform.ClipboardAccess(), *this, platform.Views(),
      Loop());
  AdvancedRuleForm = std::make_unique<TAdvancedRuleForm>(CaptureBlob, platform.Views(), Loop());
  ClipPanel.PageControlClipView.OnChange = [this](classlib::TComponent&) { PageControlClipViewChange(); };
  // The handler gets cancel by reference, so it can stop a navigation before it starts.
  ClipPanel.EmbeddedWBHtmlPreview.OnBeforeNavigate = [this](const std::string& url, bool& cancel) {
    EmbeddedWBHtmlPreviewBeforeNavigate2(url, cancel);
  };
  ClipPanel.RichEditUnicode.FontName = "Arial Unicode MS";
  ClipPanel.RichEditHtmlSource.ReadOnly = true;
  ToolsMenu().Add("ItemLaunchBlobInterrogator", "&Launch clipboard multi-format blob interrogator..",
                  [this] { ItemLaunchBlobInterrogatorClick(); });
}

// Needs no null test: the menu item that leads here is added after the form is made.
void TMainForm::ItemLaunchBlobInterrogatorClick() { ClipboardBlobForm->ShowAndRefresh(); }

// The pointer is tested before Visible(), so a refresh that comes before SetupFormatViews does
// nothing.
bool TMainForm::BlobFormFollows() const {
  return !WantsQuit && !SessionEnding && ClipboardBlobForm && ClipboardBlobForm->Visible();
}

void TMainForm::RefreshBlobFormFromClipboard() {
  if (BlobFormFollows()) ClipboardBlobForm->RefreshIfSourceClipboard();
}

// ClipFocusChanged gets here directly for an empty list and through CurrentClipChanges for a
// loaded clip, both times after clearing CurrentClipBlob and setting ClipBlobNeedsLoad.
void TMainForm::RefreshBlobFormForCurrentClip() {
  if (BlobFormFollows()) ClipboardBlobForm->RefreshIfSourceDatabase();
}

}  // namespace mainwindow
