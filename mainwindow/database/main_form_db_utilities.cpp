// TMainForm's small database utilities: favourite searches, file size texts, the newest clip's
// menu excerpt and the security-ignore option.
#include "clipstore/main_window_utilities.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {

// Edits a copy of the memo's lines: when the helper returns false, the memo and the combo box stay
// as they are. Requires options_ to be set.
void TMainForm::AddFavoriteSearch(const std::string& search_text) {
  classlib::TStringLines favorites = options_->MemoFavoriteSearches.Lines();
  if (!clipstore::AddFavoriteSearch(favorites, search_text)) return;
  options_->MemoFavoriteSearches.SetLines(std::move(favorites));
  // Must follow SetLines, because the combo box is rebuilt from the memo's lines and would
  // otherwise miss the new search.
  FillFavoriteSearchesCombo();
}

void TMainForm::FillFavoriteSearchesCombo() {
  SearchComboBoxFaveItem.SetItems(
      clipstore::FavoriteSearchesComboItems(options_->MemoFavoriteSearches.Lines()));
}

std::string TMainForm::DatabaseFileSizeText(const std::string& file_name) const {
  return clipstore::DatabaseFileSizeText(ConfigDir, file_name);
}

// The size limit is read from the options at each call, so a changed limit applies to the next
// excerpt.
std::string TMainForm::BuildLastClipMenuExcerpt() const {
  return clipstore::BuildLastClipMenuExcerpt(
      LastCaptureKind, LastAddedClipText, LastCaptureDescription,
      options_->acNumberEditMaxQuickPasteExcerptSize.Value());
}

bool TMainForm::ObeySecurityIgnore() const {
  return options_->CheckBoxObeySecurityIgnore.Checked();
}

}  // namespace mainwindow
