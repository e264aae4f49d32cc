// TMainForm's clip filter: the requests and their timer, the quick search's condition, and the
// one place that applies the joined search and group condition to the clip table.
#include <exception>

#include "mainwindow/form/main_form.h"
#include "mainwindow/form/quick_search_filter.h"
#include "platform/classlib/exception.h"

namespace mainwindow {

void TMainForm::RequestFilterUpdate(int delay_ms, bool keep_position) {
  StartFilterUpdateTimer(delay_ms, keep_position);
}

void TMainForm::StartFilterUpdateTimer(int delay_ms, bool keep_position) {
  FilterUpdatePending = true;
  // A request with the running timer's own interval leaves its countdown alone, so steady
  // typing still refilters once per interval.
  TimerFilterUpdate.SetInterval(static_cast<std::uint32_t>(delay_ms));
  TimerFilterUpdate.SetEnabled(true);
  FilterUpdateKeepPosition = keep_position;
}

void TMainForm::TimerFilterUpdateTimer() {
  TimerFilterUpdate.SetEnabled(false);
  if (FilterUpdatePending) UpdateFilteredView(FilterUpdateKeepPosition);
}

std::string TMainForm::BuildQuickSearchSqlFilter(const std::string& text) {
  return BuildQuickSearchCondition(text);
}

bool TMainForm::UpdateFilteredView(bool keep_position) {
  ++FilterUpdateRuns;
  const std::int32_t first_selected = CollectSelectedClipIndexes();
  PostTableClips();
  tvClips.BeginUpdate();

  FilterSql = QuickFilterText.empty() ? std::string() : BuildQuickSearchSqlFilter(QuickFilterText);
  QuickFilterSql = FilterSql;
  FallbackFilterSql = FilterSql;
  if (!GroupFilterSql.empty()) FilterSql += (FilterSql.empty() ? "" : " AND ") + GroupFilterSql;
  if (!GroupBasicFilterSql.empty()) {
    FallbackFilterSql += (FallbackFilterSql.empty() ? "" : " AND ") + GroupBasicFilterSql;
  }

  std::string error_message;
  try {
    try {
      if (FilterSql.empty()) {
        TableClips.SetFiltered(false);
      } else {
        TableClips.SetFilterText(FilterSql);
        TableClips.SetFiltered(true);
      }
    } catch (const classlib::Exception& error) {
      // Search terms are always quoted, so this is the group's own condition: the table falls
      // back to the search and the plain membership.
      error_message = error.what();
      TableClips.SetFilterText(FallbackFilterSql);
    }
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in UpdateFilteredView.", false, false, false);
  }

  if (tvClips.GridDataSource() != &DataSourceClips) tvClips.SetDataSource(&DataSourceClips);
  // Rows may have changed under an unchanged filter (clips moved between groups).
  tvClips.Reload();
  tvClips.EndUpdate();
  TryToFixGridSelectionFocusing(first_selected, keep_position);
  if (keep_position) ClearSelectionAfterFilter = false;
  if (ClearSelectionAfterFilter) {
    tvClips.ClearSelection();
    ClearSelectionAfterFilter = false;
  }
  ForgetFocusedGridRow();
  UpdateStatusBar();
  FilterUpdatePending = false;

  if (error_message.empty()) return true;
  if (GroupFilterSql != GroupBasicFilterSql) error_message += " [Hint: check virtual group sql]";
  ShowStatusMessageError("Error X19: " + error_message, true, false, true);
  return false;
}

}  // namespace mainwindow
