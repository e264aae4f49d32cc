/*
 * Turns search text into SQL by peeling one term at a time off the front and joining the
 * conditions with AND. For "Foo -bar" the result is the group for '%foo%', then AND NOT and the
 * group for '%bar%'.
 */
#include "mainwindow/form/quick_search_filter.h"

#include "dbengine/core/base/engine_strings.h"
#include "platform/os/code_page.h"
#include "util/kv_text.h"

namespace mainwindow {
namespace {

std::string TermCondition(const std::string& term) {
  const std::string pattern = dbe::QuotedSQLStr("%" + term + "%");
  std::string condition = "(";
  for (const char* field : kQuickSearchFields) {
    // A size above 1 means a field already follows the opening parenthesis.
    if (condition.size() > 1) condition += " OR ";
    condition += std::string("Lower(") + field + ") LIKE " + pattern;
  }
  return condition + ")";
}

}  // namespace

std::string BuildQuickSearchCondition(const std::string& text) {
  std::string rest = text;
  // The fields are compared through Lower(), so a capital left in the pattern could fail to match.
  // Each byte is taken as one Windows-1252 character.
  for (char& c : rest) c = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(c)));
  rest = util::TrimSpaceAndControls(rest);
  std::string result;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    std::string term = util::TrimSpaceAndControls(rest.substr(0, blank));
    rest = blank == std::string::npos ? std::string() : util::TrimSpaceAndControls(rest.substr(blank));
    if (term.empty()) continue;
    // A lone "-" is a search for the minus sign itself.
    const bool negated = term.size() > 1 && term[0] == '-';
    if (negated) term.erase(0, 1);
    if (!result.empty()) result += " AND ";
    if (negated) result += "NOT ";
    result += TermCondition(term);
  }
  return result;
}

}  // namespace mainwindow
