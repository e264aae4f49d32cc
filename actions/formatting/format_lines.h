// The line rules every line-wise formatting step shares: a text is cut into lines at CR LF,
// lines are joined again with CR LF, the \n and \t escapes of the dialog's texts, and the
// plain replace of the class library (all occurrences, optionally without letter case).
// Texts are Windows-1252 bytes; every routine is linear in the text.
#pragma once

#include <string>
#include <vector>

namespace formatting {

// Cut at each CR LF; the empty rest after a final CR LF is no line, so an empty text has none.
std::vector<std::string> SplitFormatLines(const std::string& text);

// Lines with CR LF between them; while the joined text is still empty a line replaces it, so
// empty lines at the start vanish.
std::string JoinFormatLines(const std::vector<std::string>& lines);

// Every \n becomes CR LF and every \t a TAB, case-sensitively.
std::string UnescapeText(const std::string& text);

// A lone CR gets a LF after it, a lone LF a CR before it; CR LF pairs stay.
std::string NormalizeLineBreaks(const std::string& text);

// Replaces occurrences of find by replacement, left to right, never searching inside an
// inserted replacement; all of them, or the first only. Without letter case the code page's
// letters compare equal to their other case. An empty find changes nothing.
void ReplaceInText(std::string& text, const std::string& find, const std::string& replacement,
                   bool first_only, bool ignore_case);

}  // namespace formatting
