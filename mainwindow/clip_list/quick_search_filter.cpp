/*
 * Turns typed search words into an SQL condition, and tells whether a changed search can only
 * shrink the earlier result. Both jobs start from the same parser, so they agree on what a term is
 * and on which terms are negated.
 */
#include "mainwindow/clip_list/quick_search_filter.h"

#include <algorithm>

#include "dbengine/core/base/engine_strings.h"
#include "platform/os/code_page.h"
#include "util/kv_text.h"

namespace mainwindow {
namespace {

// The term must already be lower-case, since only the field goes through Lower(). Its own "%" and
// "_" are not escaped and act as wildcards.
std::string TermCondition(const std::string& term) {
  const std::string pattern = dbe::QuotedSQLStr("%" + term + "%");
  std::string condition = "(";
  for (const char* field : kQuickSearchFields) {
    // A length of 1 means only the opening bracket is there, so the first field gets no OR before
    // it.
    if (condition.size() > 1) condition += " OR ";
    condition += std::string("Lower(") + field + ") LIKE " + pattern;
  }
  return condition + ")";
}

}  // namespace

std::vector<QuickSearchTerm> ParseQuickSearchTerms(const std::string& text) {
  std::string rest = text;
  // The cast to unsigned char keeps bytes above 127 from becoming negative before the code page
  // lookup.
  for (char& c : rest) c = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(c)));
  rest = util::TrimSpaceAndControls(rest);
  std::vector<QuickSearchTerm> terms;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    // Without a blank, find gives npos and substr takes the whole rest. Only a space splits: a tab
    // between two letters stays inside the term.
    std::string term = util::TrimSpaceAndControls(rest.substr(0, blank));
    rest = blank == std::string::npos ? std::string() : util::TrimSpaceAndControls(rest.substr(blank));
    if (term.empty()) continue;
    // A lone "-" is a search for the minus sign itself.
    const bool negated = term.size() > 1 && term[0] == '-';
    // "Foo -bar" gives "foo" wanted and "bar" negated; "--a" gives "-a" negated, as only one minus
    // is taken off.
    terms.push_back({negated ? term.substr(1) : term, negated});
  }
  return terms;
}

bool QuickSearchNarrows(const std::string& older, const std::string& newer) {
  const std::vector<QuickSearchTerm> before = ParseQuickSearchTerms(older);
  const std::vector<QuickSearchTerm> after = ParseQuickSearchTerms(newer);
  // An older text without terms is narrowed by anything, as all_of is true for an empty list. "ab"
  // to "abc" narrows, and so does "-abc" to "-ab"; "ab" to "" does not.
  return std::all_of(before.begin(), before.end(), [&](const QuickSearchTerm& old_term) {
    return std::any_of(after.begin(), after.end(), [&](const QuickSearchTerm& term) {
      if (term.negated != old_term.negated) return false;
      // A wanted term grows around the old one; an unwanted one shrinks inside it.
      return old_term.negated ? old_term.text.find(term.text) != std::string::npos
                              : term.text.find(old_term.text) != std::string::npos;
    });
  });
}

std::string BuildQuickSearchCondition(const std::string& text) {
  std::string result;
  for (const QuickSearchTerm& term : ParseQuickSearchTerms(text)) {
    if (!result.empty()) result += " AND ";
    if (term.negated) result += "NOT ";
    result += TermCondition(term.text);
  }
  return result;
}

}  // namespace mainwindow
