// TMainForm's clip filter: the requests and their timer, the quick search's condition, and the
// one place that applies the joined search and group condition to the clip table.
#include <exception>

#include "clipstore/clip_store.h"
#include "dbengine/components/table_component.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/clip_list/quick_search_filter.h"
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

bool TMainForm::RefilterNarrows(const dbc::TLEDRATable& table,
                                const std::string& group_filter) const {
  return !NarrowingFilterSql.empty() && table.Filtered() && table.Filter() == NarrowingFilterSql &&
         group_filter == NarrowingGroupFilter &&
         QuickSearchNarrows(NarrowingQuickText, QuickFilterText);
}

classlib::TGridRanking TMainForm::CurrentGroupRanking(bool limited) {
  const std::vector<std::int32_t> shown = clip_store_->SelectCurrentGroupClipIndexes(FilterSql);
  if (limited) {
    // Only the clips the statement chose pass the table's filter.
    std::string chosen;
    for (const std::int32_t index : shown) {
      chosen += (chosen.empty() ? "Index=" : " OR Index=") + std::to_string(index);
    }
    FilterSql = (FilterSql.empty() ? "" : "(" + FilterSql + ") AND ") +
                (chosen.empty() ? std::string("(1=0)") : "(" + chosen + ")");
  }
  return {"Index", {shown.begin(), shown.end()}};
}

bool TMainForm::UpdateFilteredView(bool keep_position) {
  ++FilterUpdateRuns;
  const std::int32_t first_selected = CollectSelectedClipIndexes();
  PostTableClips();
  tvClips.BeginUpdate();

  // The current group's condition (for a virtual group joined with its own) and its plain
  // membership, as the clip store keeps them.
  const std::string group_filter = clip_store_ ? clip_store_->CurrentGroupSqlFilter : "";
  const std::string group_membership =
      clip_store_ ? clip_store_->CurrentGroupMembershipFilter : "";
  FilterSql = QuickFilterText.empty() ? std::string() : BuildQuickSearchSqlFilter(QuickFilterText);
  QuickFilterSql = FilterSql;
  FallbackFilterSql = FilterSql;
  if (!group_filter.empty()) FilterSql += (FilterSql.empty() ? "" : " AND ") + group_filter;
  if (!group_membership.empty()) {
    FallbackFilterSql += (FallbackFilterSql.empty() ? "" : " AND ") + group_membership;
  }

  std::string error_message;
  classlib::TGridRanking ranking;
  if (dbc::TLEDRATable* table = ClipTable()) {
    try {
      try {
        // The first rows of a longer list are no narrowing of the first rows of a shorter one.
        const bool limited = clip_store_ && clip_store_->CurrentGroupRowLimit > 0;
        const bool narrows = !limited && RefilterNarrows(*table, group_filter);
        if (clip_store_ && (limited || !clip_store_->CurrentGroupOrderBy.empty())) {
          ranking = CurrentGroupRanking(limited);
        }
        NarrowingFilterSql.clear();
        if (FilterSql.empty()) {
          table->SetFiltered(false);
        } else {
          if (narrows) {
            table->NarrowFilterText(FilterSql);
          } else {
            table->SetFilterText(FilterSql);
          }
          table->SetFiltered(true);
          if (!limited) {
            NarrowingQuickText = QuickFilterText;
            NarrowingGroupFilter = group_filter;
            NarrowingFilterSql = FilterSql;
          }
        }
      } catch (const classlib::Exception& error) {
        // Search terms are always quoted, so this is the group's own condition: the table
        // falls back to the search and the plain membership.
        error_message = error.what();
        ranking = {};
        table->SetFilterText(FallbackFilterSql);
      }
    } catch (const std::exception&) {
      ShowStatusMessageError("Exception in UpdateFilteredView.", false, false, false);
    }
  }

  BindClipGrid();
  tvClips.SetRanking(std::move(ranking));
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
  if (group_filter != group_membership) error_message += " [Hint: check virtual group sql]";
  ShowStatusMessageError("Error X19: " + error_message, true, false, true);
  return false;
}

}  // namespace mainwindow
