// Merging the selected clips into a new clip, with the separator and order of the options or
// of the merge dialog.
#include "actions/text_placeholders.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/message_box.h"

namespace mainwindow {

// Joins the texts of the selected clips, shows the result in a dialog and, once accepted, stores
// it as a new clip and copies it to the clipboard. DoGlobalClipOp serves two passes: "merge" reads
// the clips and runs the dialog, while the dialog's preview callback re-enters it as "merge2" to
// join the texts kept in merge_texts_ again. The row list must be filled before either pass.
TMergeClipsForm& TMainForm::MergeClipsForm() {
  if (!merge_clips_form_) {
    merge_clips_form_ = std::make_unique<TMergeClipsForm>(Views(), Loop());
    merge_clips_form_->OnPreviewWanted = [this] { DoGlobalClipOp("merge2"); };
    merge_clips_form_->CopyText = [this](const std::string& text) {
      CopySoloPlainTextToClipboard(text);
    };
  }
  return *merge_clips_form_;
}

// Returns the first of the saved choices, still in escaped form; DoGlobalClipOp unescapes it.
std::string TMainForm::GetMergeSeparator() const {
  if (options_ == nullptr || options_->MemoMergeChoices.Lines().empty()) {
    return "\n----------\n";
  }
  return options_->MemoMergeChoices.Lines().front();
}

void TMainForm::ItemMergeClipsClick() {
  RememberFocusedGridRow();
  SelectedClipList.clear();
  // These are grid row numbers, not clip Index values as in the export, because the merge focuses
  // each row.
  for (const int row : tvClips.SelectedRows()) SelectedClipList.push_back(row);
  DoGlobalClipOp("merge");
  // Runs after a cancel too, since reading the texts has moved the grid's focus.
  RequestFilterUpdate(100, true);
}

void TMainForm::DoGlobalClipOp(const std::string& operation) {
  if (SelectedClipList.size() < 2) {
    desktop::ShowMessageBox("You need to select two or more clips before you can merge them.",
                            "Information", desktop::MessageBoxButtons::kOk,
                            desktop::MessageBoxIcon::kInformation);
    return;
  }
  TMergeClipsForm& dialog = MergeClipsForm();
  const bool merge = operation == "merge";
  std::string separator = merge ? GetMergeSeparator() : dialog.EditSeparator.Text();
  const bool reverse = merge ? options_ != nullptr && options_->CheckBoxCombineReverseOrder.Checked()
                             : dialog.CheckBoxCombineReverseOrder.Checked();
  // Lets a one-line field describe line breaks and tabs; the field itself keeps the escaped text.
  separator = actions::UnescapeNewlinesAndTabs(separator, true);
  // A preview pass reuses the texts while their number still matches the selection, so changing
  // the separator does not walk the grid again.
  if (merge || merge_texts_.size() != SelectedClipList.size()) {
    merge_texts_.clear();
    dbc::TLEDRATable* clips = ClipTable();
    for (const std::int32_t row : SelectedClipList) {
      // Focusing the row brings the table to that clip's record, from which ClipText is read next.
      tvClips.FocusRow(row);
      merge_texts_.push_back(
          clips != nullptr && clips->Active() ? clips->FieldByName("ClipText").AsString() : "");
    }
  }
  std::string result;
  for (const std::string& text : merge_texts_) {
    // Empty texts at the start add no separator.
    if (result.empty()) {
      result = text;
    } else {
      // "A", "B" and "C" with "-" give "A-B-C", or "C-B-A" reversed. An empty text after the first
      // non-empty one still adds its separator: "A", "" and "C" give "A--C".
      result = reverse ? text + separator + result : result + separator + text;
    }
  }
  const int count = static_cast<int>(merge_texts_.size());
  dialog.RichEditMergePreview.SetText(result);
  // A preview pass ends here; going on would open the dialog a second time from inside itself.
  if (!merge) return;
  const classlib::TStringLines choices =
      options_ != nullptr ? options_->MemoMergeChoices.Lines() : classlib::TStringLines{};
  dialog.EditSeparator.Choices = choices;
  {
    // Filling the dialog from the options is no user's change: no preview run for it.
    auto preview = std::exchange(dialog.OnPreviewWanted, nullptr);
    dialog.EditSeparator.SetText(choices.empty() ? std::string() : choices.front());
    dialog.CheckBoxCombineReverseOrder.SetChecked(reverse);
    // Restored before Execute, or changes made in the dialog would not rebuild the preview.
    dialog.OnPreviewWanted = std::move(preview);
  }
  SuspendStayOnTop();
  const bool accepted = dialog.Execute();
  ResumeStayOnTop();
  if (!accepted) return;
  if (options_ != nullptr) options_->MemoMergeChoices.SetLines(dialog.EditSeparator.Choices);
  // Read back from the dialog because preview passes may have replaced the text; result still
  // holds the first pass.
  const std::string merged = dialog.RichEditMergePreview.Text();
  ManuallyAddNewClipText(merged, "Merged clips (" + std::to_string(count) + ")", CurrentGroupId,
                         false);
  CopySoloPlainTextToClipboard(merged);
}

}  // namespace mainwindow
