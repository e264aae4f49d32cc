// Virtual groups' conditions: the filter variables replaced by membership conditions and
// quoted date-times, the clipboard groups' cached conditions, and the check that a condition
// is one whole expression.
#include "clipstore/clip_store.h"
#include "dbengine/sql/expression_parser.h"

namespace clipstore {

namespace {

// Replaces every case-sensitive occurrence of the name, searching on after each replacement;
// an occurrence followed by one of the longer names' tails is left alone.
void ReplaceAll(std::string& text, const std::string& name, const std::string& replacement,
                std::initializer_list<const char*> longer_tails = {}) {
  std::size_t position = 0;
  while ((position = text.find(name, position)) != std::string::npos) {
    bool longer = false;
    for (const char* tail : longer_tails) {
      if (text.compare(position + name.size(), std::char_traits<char>::length(tail), tail) == 0) {
        longer = true;
      }
    }
    if (longer) {
      position += name.size();
      continue;
    }
    text.replace(position, name.size(), replacement);
    // Searching goes on behind the inserted text, so a replacement that itself contains the name
    // is not expanded again and the loop ends.
    position += replacement.size();
  }
}

struct TimeVariable {
  const char* name;
  // In days, the unit TDateTime counts in, so 1.0 / 48 is thirty minutes and 0.25 is six hours.
  double days_back;
};

constexpr TimeVariable kTimeVariables[] = {
    {"DateTimeCurrent", 0},
    {"DateTimeMinusThirtyMinutes", 1.0 / 48},
    {"DateTimeMinusOneHour", 1.0 / 24},
    {"DateTimeMinusSixHours", 0.25},
    {"DateTimeMinusTwelveHours", 0.5},
    {"DateTimeMinusOneDay", 1},
    {"DateTimeMinusTwoDays", 2},
    {"DateTimeMinusFiveDays", 5},
    {"DateTimeMinusSevenDays", 7},
    {"DateTimeMinusFourteenDays", 14},
    {"DateTimeMinusThirtyDays", 30},
};

}  // namespace

// Rebuilds the three cached conditions when they are marked stale. The flag is cleared last, so if
// a build throws, the next call builds them again.
void ClipStore::RefreshClipboardGroupSqlFilters() {
  if (ClipboardSqlFiltersStale) {
    ClipboardSqlFilter = BuildSqlForRecursiveGroupMembership(GroupIdClipboard);
    ClipboardNewSqlFilter = BuildSqlForRecursiveGroupMembership(GroupIdClipboardNew);
    ClipboardOldSqlFilter = BuildSqlForRecursiveGroupMembership(GroupIdClipboardOld);
  }
  ClipboardSqlFiltersStale = false;
}

void ClipStore::ReplaceVirtualFilterVariables(std::string& text) {
  RefreshClipboardGroupSqlFilters();
  ReplaceAll(text, "IsInRecyleBin", RecycleBinCondition());
  // Without the tails, "IsInClipboardNew" would become the clipboard condition followed by a stray
  // "New", and the next two calls would no longer find their names.
  ReplaceAll(text, "IsInClipboard", ClipboardSqlFilter, {"New", "Old"});
  ReplaceAll(text, "IsInClipboardNew", ClipboardNewSqlFilter);
  ReplaceAll(text, "IsInClipboardOld", ClipboardOldSqlFilter);
  ReplaceAll(text, "IsInFavorites", "IsFavorite=true");
  // Read once, so that two variables in one condition are measured from the same moment.
  const classlib::TDateTime now = host_.GetCurrentDateTime();
  for (const TimeVariable& variable : kTimeVariables) {
    ReplaceAll(text, variable.name,
               QuoteSqlString(dbc::TLEDRAEngine::DateTimeToSQLStr(now - variable.days_back, false)));
  }
}

// Parses the text without running it. A parser exception means false.
bool ClipStore::IsOneCondition(const std::string& text) {
  try {
    dbe::TExpressionParser parser;
    parser.ErrorCode = 10051;
    parser.SourceName = "filter expression";
    parser.SetExpression(text, 1, 1);
    parser.NextToken();
    const std::unique_ptr<dbe::TExpToken> tree = parser.ParseExpression(dbe::kAllowPredicates);
    // The end test refuses text that goes on after a complete expression: in "a=1) OR (b=2" the
    // part up to the bracket parses, but the bracket is left over.
    return tree != nullptr && parser.TokenIs(dbe::kTokenEnd);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace clipstore
