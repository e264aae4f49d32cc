// The quick search box's text as a filter condition of the clip table: the text is lower-cased
// and split at blanks into terms; each term must occur in one of five text fields, and a term
// that begins with "-" must occur in none. Each term goes into the statement only as a quoted
// string literal, so no search text changes the condition beyond its own LIKE pattern.
#pragma once

#include <string>

namespace mainwindow {

// The fields a term is looked for in, in the order of the condition.
inline constexpr const char* kQuickSearchFields[] = {"ClipText", "Title", "Application",
                                                     "Description", "UserKeywords"};

// "(Lower(ClipText) LIKE '%t%' OR ... )" per term, "NOT " before a negated one, joined by
// " AND "; empty for a text without terms.
std::string BuildQuickSearchCondition(const std::string& text);

}  // namespace mainwindow
