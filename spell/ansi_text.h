// Case mapping and character classes of the spelling units' ANSI (Windows-1252) text, by the
// code page's own rules.
#pragma once

#include <string>
#include <vector>

namespace spell {

std::string AnsiLower(const std::string& text);
std::string AnsiUpper(const std::string& text);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);
// Lists of names (dictionary files) compared without letter case.
bool ContainsIgnoringCase(const std::vector<std::string>& list, const std::string& name);
void RemoveIgnoringCase(std::vector<std::string>& list, const std::string& name);
// The part after the last '/' or '\\' (a stored name may come from Windows).
std::string FileNamePart(const std::string& path);

// A digit or a letter of the code page (accented letters, ß, ÿ, ƒ, ª, º and µ included).
bool IsAnsiAlphaNumeric(unsigned char byte);

}  // namespace spell
