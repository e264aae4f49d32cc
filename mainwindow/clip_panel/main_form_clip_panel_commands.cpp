// TMainForm's clip panel commands around the current clip: the image view's zoom and its
// caption, word wrap of the memo, the formatting dialog run on the memo text, and the list
// of source-application icons the quick-paste menus draw from.
#include <cmath>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/detached_process.h"

namespace mainwindow {
namespace {

constexpr char kFitItem[] = "TBXItemFit100ClipImage";
constexpr char kWordWrapItem[] = "WordWrapToggleItem";

}  // namespace

void TMainForm::SetupClipPanelCommands() {
  SpawnExternalProgram = [](const std::vector<std::string>& argv) { return os::SpawnDetached(argv); };
  classlib::TImageEnView& view = ClipPanel.ImageEnView;
  view.FastLinearFilter = true;
  view.AutoShrink = true;
  view.OnZoom = [this](classlib::TImageEnView&) { ImageEnViewZoomIn(); };
  // Unchecked: the picture is shrunk to fit.
  TBXToolbarClipImage.Add(kFitItem, "100%", [this] { TBXItemFit100ClipImageClick(); }).AutoCheck = true;
  TBXToolbarClipImage.Add("TBXItemEditFileExternally", "Launch External Image Editor",
                          [this] { OnEditFileExternallyClick(); });
  TBXToolbarClipImage.Add("TBXItemViewFile", "View Full Image", [this] { OnViewFileClick(); });
  TBXToolbarClipImage.Add("TBXItemCopyFilePath", "Copy Image File &Path to Clipboard",
                          [this] { OnCopyFilePathClick(); });
  TBXToolbarClipImage.Add("TBXItem_ExploreAtExternalFile", "Explore Files",
                          [this] { TBXItem_ExploreAtExternalFileClick(); });
  TBXToolbarClipImage.Add("TBXItem7", "C&opy Image to Clipboard", [this] { CopyClipboardItemClick(); });
  TBXToolbarClipImage.Add("TBXItem8", "Copy to &Active Window", [this] { CopyActiveWindowItemClick(); });
  TBXToolbarClipImage.Add("TBXItem6", "Delete Clip and Image File", [this] { DeleteItemClick(); });
  // Checked: long lines wrap until the user says otherwise (laying out a long clip without
  // wrapping is slow, too).
  classlib::TMenuItem& wrap = TBXToolbarClipMemo.Add(kWordWrapItem, "WordWrap", [this] { WordWrapToggleItemClick(); });
  wrap.AutoCheck = true;
  wrap.Checked = true;
  TBXToolbarClipMemo.Add("ModifyFormatCaseItem", "&Modify Format/Case ",
                         [this] { ModifyFormatCaseItem2Click(); });
  // A submenu from the start, so a view shows it as one before the options fill it.
  TbxSubmenuItemQuickAction.Submenu = true;
  TBXItemClearMemoHighlight.OnClick = [this] { TBXItemClearMemoHighlightClick(); };
  TBXItemClearMemoHighlight.Hint = "clear the filter";
  ClipPanel.HighlightClearItem = &TBXItemClearMemoHighlight;
  ClipPanel.ImageToolbar = &TBXToolbarClipImage;
  ClipPanel.MemoToolbar = &TBXToolbarClipMemo;
  // Stay On Top's check is kept with the window's other saved links.
  word_wrap_check_ = std::make_unique<classlib::TMenuItemCheck>(*TBXToolbarClipMemo.Find(kWordWrapItem));
  main_components_.Add(*word_wrap_check_);
  UpdateImageZoomCaption();
}

void TMainForm::UpdateImageZoomCaption() {
  classlib::TImageEnView& view = ClipPanel.ImageEnView;
  const int zoom = static_cast<int>(std::trunc(view.Zoom));
  // Smoothing pays only when the picture is drawn smaller than it is.
  view.FastLinearFilter = zoom < 100;
  classlib::TMenuItem& item = *TBXToolbarClipImage.Find(kFitItem);
  item.SetCaption(std::to_string(zoom) + (item.Checked ? "%" : "% (fit)"));
  ClipPanel.Changed();
}

void TMainForm::ToggleImageFit() {
  classlib::TImageEnView& view = ClipPanel.ImageEnView;
  view.AutoShrink = !TBXToolbarClipImage.Find(kFitItem)->Checked;
  view.FitAgain();
  if (!view.AutoShrink) view.Zoom = 100;
  view.Update();
  UpdateImageZoomCaption();
}

void TMainForm::WordWrapToggleItemClick() {
  if (!Initialised) return;
  WordWrapOn = TBXToolbarClipMemo.Find(kWordWrapItem)->Checked;
  classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
  memo.SetScrollBars(WordWrapOn ? classlib::TScrollStyle::ssVertical : classlib::TScrollStyle::ssBoth);
  memo.SetWordWrap(WordWrapOn);
  ClipPanel.Changed();
}

void TMainForm::RunFormattingOnMemo(const std::string& preset_name) {
  formatting::TFormattingForm& form = FormattingForm();
  if (preset_name.empty()) {
    form.FormatterHotKey.SetHotKey(0);
    form.LabeledEditToolPath.SetText("");
    form.acCheckGroupBoxRunTool.SetChecked(false);
    form.ComboBoxToolio_Input.SetItemIndex(0);
    form.ComboBoxToolio_Output.SetItemIndex(0);
  } else {
    form.LoadPreset(preset_name);
  }
  classlib::TRichMemo& memo = ClipPanel.MemoRichEdit;
  if (form.Visible()) {
    form.SetOriginalText(memo.Text());
    bool stopped = false;
    form.UpdatePreview(true, stopped);
    form.Show();
    return;
  }
  if (form.ExecuteOnText(memo.Text()) != classlib::mrOk) return;
  // The memo's change event writes the text into the clip row; before the clip table is
  // bound it is run here.
  memo.SetText(form.GetResultText());
  if (!memo.OnChange) MemoRichEditChange();
}

void TMainForm::SetupSystemImageList() {
  switch (options_->ComboBoxApplicationIcons.ItemIndex()) {
    case 2:
      SystemIconSizeFlag = 0;
      SystemImageListBound = true;
      SystemImageListPixels = 32;
      break;
    case 1:
      SystemIconSizeFlag = 1;
      SystemImageListBound = true;
      SystemImageListPixels = 16;
      break;
    default:
      // "Don't Show": the list stays as it was; icon indexes are still asked for small icons.
      SystemIconSizeFlag = 1;
      return;
  }
  // Icons of another size are fetched again as they are asked for.
  if (ImageListSystem.Width() != SystemImageListPixels) {
    ImageListSystem.SetSize(SystemImageListPixels, SystemImageListPixels);
    SystemIconPaths.clear();
  }
}

}  // namespace mainwindow
