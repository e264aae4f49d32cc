// TMainForm and the options dialog: opening it (the settings saved first, reloaded on Cancel,
// applied and saved after), and copying the option values that must be in place ahead of use
// into the main window, its capture blob and its views, with the out-of-range values clamped.
#include "mainwindow/form/main_form.h"

#include <algorithm>

#include "mainwindow/settings/options_form.h"
#include "platform/classlib/ini_value.h"
#include "util/kv_window_helpers.h"

namespace mainwindow {
namespace {

constexpr std::int64_t kMinExcerptSize = 20;
constexpr std::int64_t kMaxExcerptSize = 254;
constexpr std::int64_t kMinReestablishMinutes = 1;
constexpr std::int64_t kMaxReestablishMinutes = 59;
constexpr std::uint32_t kZeroClipEventDelayMs = 100;
constexpr std::int64_t kMaxClipEventDelayMs = 1000;
constexpr std::uint32_t kStatsUpdateMs = 1000;
// The title edit and its panel: custom font, and the default font's heights.
constexpr std::int32_t kCustomTitleEditHeight = 22;
constexpr std::int32_t kTitlePanelMargin = 6;
constexpr std::int32_t kDefaultTitleEditHeight = 21;
constexpr std::int32_t kDefaultTitlePanelHeight = 27;

}  // namespace

void TMainForm::SetupWindowState() {
  TimerWindowWatcher.SetEnabled(false);
  TimerWindowWatcher.SetInterval(100);
  TimerWindowWatcher.SetOnTimer([this] { TimerWindowWatcherTimer(); });
  TimerStatsUpdate.SetEnabled(false);
  TimerStatsUpdate.SetInterval(kStatsUpdateMs);
  TimerStatsUpdate.SetOnTimer([this] { TimerStatsUpdateTimer(); });
}

bool TMainForm::OptionsDialogVisible() const { return options_ != nullptr && options_->Visible(); }

void TMainForm::OptionsItemClick() {
  if (options_ == nullptr) return;
  options_->LabelDatabaseLocation.SetCaption("DB path: " + ConfigDir + "Database");
  SuspendStayOnTop();
  if (OptionsDialogVisible()) {
    Trace("TOptionsForm::BringToFront");
    return;
  }
  // The file then holds the values from before the dialog, which Cancel brings back.
  SaveSettings();
  if (options_->ShowModal() == classlib::mrCancel && !WantsQuit) LoadSettings();
  if (!WantsQuit) {
    ApplyOptions();
    SaveAllSettings();
  }
  ResumeStayOnTop();
}

void TMainForm::OptionsFormShow() {
  UpdateStatisticsText();
  // A dialog saved on a monitor that is gone comes back onto the desktop.
  classlib::TFormPlacement& at = options_->Placement;
  desktop::Rect bounds{at.Left, at.Top, at.Left + at.Width, at.Top + at.Height};
  Kvb_KeepFormOnDesktop(platform_.ScreenInfo(), bounds);
  at.Left = bounds.left;
  at.Top = bounds.top;
  options_->MemoLastAppInfo.SetLines(classlib::SplitLines(LastAppInfoText));
  options_->FillAdvancedRulesList();
  OptionsUpdateTempDirLabel();
}

void TMainForm::OptionsUpdateTempDirLabel() {
  // The path as it is: a view breaks a long one after its delimiters.
  options_->LabelTempDir.SetCaption("Resolves to: " + GetDatabaseTempDir());
  options_->GroupBoxExtendedFormats.SetVisible(options_->CheckBoxCaptureExtended.Checked());
}

bool TMainForm::IsCaptureCfLocaleOn() const {
  return options_->CheckBoxCaptureExtended.Checked() &&
         options_->CheckBoxCaptureFormatCfLocale.Checked();
}
bool TMainForm::IsCaptureUnicodeOn() const {
  return options_->CheckBoxCaptureExtended.Checked() &&
         options_->CheckBoxCaptureFormatUnicode.Checked();
}
bool TMainForm::IsCaptureRichTextOn() const {
  return options_->CheckBoxCaptureExtended.Checked() &&
         options_->CheckBoxCaptureFormatRichText.Checked();
}
bool TMainForm::IsCaptureHtmlOn() const {
  return options_->CheckBoxCaptureExtended.Checked() &&
         options_->CheckBoxCaptureFormatHtml.Checked();
}
bool TMainForm::IsCaptureImagesOn() const {
  return options_->CheckBoxCaptureExtended.Checked() &&
         options_->CheckBoxCaptureFormatImages.Checked();
}
bool TMainForm::IsCaptureOtherOn() const {
  return options_->CheckBoxCaptureExtended.Checked() &&
         options_->CheckBoxCaptureFormatOther.Checked();
}

std::uint32_t TMainForm::GetClipEventDelay() const {
  const std::int64_t delay_ms = options_->acNumberEditClipEventDelay.Value();
  if (delay_ms <= 0) return kZeroClipEventDelayMs;
  return static_cast<std::uint32_t>(std::min(delay_ms, kMaxClipEventDelayMs));
}

// The duplicate test's scope (DoHandleDupeCheck) is read where it is used, so it needs no copy
// here.
void TMainForm::ApplyOptions() {
  Trace("TMainForm::ApplyOptions");
  ApplyColorsAndFonts();
  // The controls keep what the user typed; only the copies are clamped.
  MaxExcerptSize = static_cast<std::int32_t>(std::clamp(
      options_->acNumberEditMaximumExcerptSize.Value(), kMinExcerptSize, kMaxExcerptSize));
  ReestablishPeriodMinutes = static_cast<std::int32_t>(std::clamp(
      options_->acNumberEditRestablishChain.Value(), kMinReestablishMinutes, kMaxReestablishMinutes));

  options_->SyncRuleEnabledFlags();
  CaptureBlob.setSkipLocale(!IsCaptureCfLocaleOn());
  CaptureBlob.setSkipUnicode(!IsCaptureUnicodeOn());
  CaptureBlob.setSkipRichText(!IsCaptureRichTextOn());
  CaptureBlob.setSkipHtml(!IsCaptureHtmlOn());
  CaptureBlob.setSkipBitmap(true);
  CaptureBlob.setSkipImages(!IsCaptureImagesOn());
  CaptureBlob.setSkipOther(!IsCaptureOtherOn());
  CaptureBlob.setObeySecurityIgnore(ObeySecurityIgnore());
  for (capture::KvClipBlob* blob : {&PasteBlob, &CurrentClipBlob, &CaptureBlob}) {
    blob->setMarkRestoredClipboard(true);
  }
  CaptureBlob.setShortHash(false);
  CaptureBlob.setApplyAdvancedRules(options_->CheckBoxAdvancedRules.Checked());
  CaptureBlob.getRuleSet().setDefaultAction(
      static_cast<std::int8_t>(options_->ComboBoxAdvancedRuleDefaultAction.ItemIndex()));

  // The preview never runs scripts; with the option it may fetch pictures and videos.
  const bool allow_load = options_->CheckBoxAllowHtmlLoad.Checked();
  EmbeddedWBHtmlPreview.DownloadImages = allow_load;
  EmbeddedWBHtmlPreview.DownloadVideos = allow_load;
  EmbeddedWBHtmlPreview.DownloadAndIgnoreCache = true;
  EmbeddedWBHtmlPreview.Offline = !allow_load;

  FixupClipViewActiveTab();
  FillFavoriteSearchesCombo();
  SetupSystemImageList();
  // The thumbnails are square, as wide as the option says; its height option is kept only.
  const auto thumb_pixels = static_cast<std::int32_t>(options_->acNumberEdit_QuickThumbX.Value());
  ImageListExternalFiles.SetSize(thumb_pixels, thumb_pixels);
  QuickPasteThumbnails.setImageList(&ImageListExternalFiles);
  QuickPasteThumbnails.setStretchMode(options_->acLabeledComboBoxThumbnailStretch.ItemIndex());
  QuickPasteThumbnails.Clear();
  TimerDelayedClipboardEvent.SetInterval(GetClipEventDelay());
  UpdateWindowWatcherTimer();
  BuildQuickActionsMenu();
  ApplyGroupViewOptions();
}

void TMainForm::ApplyColorsAndFonts() {
  const TOptionsForm& o = *options_;
  const bool backgrounds = o.acCheckGroupBoxCustomizeBackgrounds.Checked();
  ClipPanelLook.MemoBackground = backgrounds ? o.ColorPickCombo_MemoBackground.ActiveColor() : clWindow;
  cxStyleTree.Color = backgrounds ? o.ColorPickCombo_GroupTreeBackground.ActiveColor() : clDefault;
  const TColor grid_background = backgrounds ? o.ColorPickCombo_GridBackground.ActiveColor() : clDefault;
  cxStyleDefault.Color = cxStyleVirtual.Color = cxStyleChild.Color = grid_background;

  classlib::TDBGrid::TLook look = tvClips.Look();
  if (o.acCheckGroupBoxCustomizeFonts.Checked()) {
    ClipPanelLook.MemoFont = o.Button_MemoFont.Font();
    ClipPanelLook.TitleEditHeight = kCustomTitleEditHeight;
    ClipPanelLook.TitlePanelHeight = kCustomTitleEditHeight + kTitlePanelMargin;
    cxStyleTree.TextColor = o.Button_GroupTreeFont.Font().Color;
    GroupTreeStyleFont = o.Button_GroupTreeFont.Font();
    cxStyleDefault.TextColor = o.Button_GridFont.Font().Color;
    cxStyleVirtual.TextColor = o.ColorPickCombo_CustomGridFontVirtual.ActiveColor();
    cxStyleChild.TextColor = cxStyleSelected.TextColor =
        o.ColorPickCombo_CustomGridFontChild.ActiveColor();
    look.Font = o.Button_GridFont.Font();
    look.DataRowHeight = look.HeaderHeight =
        static_cast<int>(o.acNumberEditCustomGridRowHeight.Value());
  } else {
    ClipPanelLook.MemoFont.reset();
    ClipPanelLook.TitleEditHeight = kDefaultTitleEditHeight;
    ClipPanelLook.TitlePanelHeight = kDefaultTitlePanelHeight;
    cxStyleTree.TextColor = cxStyleDefault.TextColor = o.EditDefaultFont.Font().Color;
    // The default font is the desktop's own, which the tree shows without being told.
    GroupTreeStyleFont.reset();
    cxStyleVirtual.TextColor = clMenuHighlight;
    cxStyleChild.TextColor = clBtnShadow;
    look.Font.reset();
    look.DataRowHeight = look.HeaderHeight = 0;
  }
  const bool grid_look = o.acCheckGroupBox_CustomGridAppearance.Checked();
  look.GridLineColor = grid_look ? o.ColorPickComboCustomGridLineColor.ActiveColor() : clDefault;
  cxStyleSelected.Color = grid_look ? o.ColorPickCombo_CustomGridSelectionColor.ActiveColor() : clDefault;
  look.ColumnAutoWidth = o.CheckBoxAutoFitColumnHeaders.Checked();
  // The grid lays itself out again with its new look.
  tvClips.SetLook(look);
  ClipPanel.Changed();
  ApplyGroupTreeLook();
}

}  // namespace mainwindow
