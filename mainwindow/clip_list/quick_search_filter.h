// The quick search box's text as a filter condition of the clip table: the text is lower-cased
// and split at blanks into terms; each term must occur in one of five text fields, and a term
// that begins with "-" must occur in none. Each term goes into the statement only as a quoted
// string literal, so no search text changes the condition beyond its own LIKE pattern.
#pragma once

#include <string>
#include <vector>

namespace mainwindow {

// The fields a term is looked for in, in the order of the condition.
inline constexpr const char* kQuickSearchFields[] = {"ClipText", "Title", "Application",
                                                     "Description", "UserKeywords"};

// One term of a search text, lower-cased: a clip must contain it, or with negated must not.
struct QuickSearchTerm {
  std::string text;
  bool negated = false;
};
// The terms in the order typed.
std::vector<QuickSearchTerm> ParseQuickSearchTerms(const std::string& text);

// Every clip the newer text finds is found by the older one too: each wanted term of the older
// text lies inside a wanted term of the newer one, and each unwanted term of the older text
// holds an unwanted term of the newer one. A term's "%" and "_" match inside the longer term
// as they match inside the text, so the test holds for them as well.
bool QuickSearchNarrows(const std::string& older, const std::string& newer);

// "(Lower(ClipText) LIKE '%t%' OR ... )" per term, "NOT " before a negated one, joined by
// " AND "; empty for a text without terms.
std::string BuildQuickSearchCondition(const std::string& text);

}  // namespace mainwindow
