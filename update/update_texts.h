// The texts the update check shows: captions, the up-to-date box, the result dialog's message
// and its what's-new text.
#pragma once

#include <string>

namespace update {

// "Update Check", with " for: " and the program name when there is one.
std::string AutomaticUpdateTitle(const std::string& program_name);

// The up-to-date box's text for the installed version.
std::string UpToDateText(const std::string& program_name, const std::string& installed);

// The result dialog's message: the check's own message (if any) and a paragraph on what the
// user can do, which depends on whether a web page is known and a newer version is out.
std::string UpdateResultMessage(const std::string& check_message, const std::string& web_page,
                                bool newer_published);

// The result dialog's what's-new text: the section with its lines ended by CR LF, or a pointer
// to the program's web page when there is no section.
std::string UpdateWhatsNewText(const std::string& section, const std::string& program_name);

}  // namespace update

// Every line feed becomes CR LF, also one that already follows a CR.
std::string KV_ConvertLineFeedsToCrLf(const std::string& text);
