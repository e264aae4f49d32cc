/*
 * Composes the update check's texts from its arguments alone, without keeping state. Paragraphs
 * are separated by CR LF pairs, and an empty argument selects a fallback wording or drops its part
 * of the text.
 */
#include "update/update_texts.h"

namespace update {

std::string AutomaticUpdateTitle(const std::string& program_name) {
  std::string title = "Update Check";
  if (!program_name.empty()) title += " for: " + program_name;
  return title;
}

std::string UpToDateText(const std::string& program_name, const std::string& installed) {
  return (program_name.empty() ? std::string("The program") : program_name) +
         " is up to date (v" + installed + ").\r\n\r\n Update check complete.";
}

std::string UpdateResultMessage(const std::string& check_message, const std::string& web_page,
                                bool newer_published) {
  std::string message;
  if (!check_message.empty()) message = check_message + "\r\n\r\n";
  // The missing web page is tested before newer_published, because both later sentences invite the
  // user to visit a page that must be known.
  if (web_page.empty()) return message + "Could not determine web page to check.";
  if (newer_published) return message + "You can now visit the web page and download the latest update.";
  return message + "You can visit the web page and check for updates manually.";
}

std::string UpdateWhatsNewText(const std::string& section, const std::string& program_name) {
  if (!section.empty()) return KV_ConvertLineFeedsToCrLf(section);
  return "Please visit the " + program_name +
         " program web page for more information and to learn about the latest features.";
}

}  // namespace update

std::string KV_ConvertLineFeedsToCrLf(const std::string& text) {
  std::string converted;
  // Reserves for the unchanged text only; each line feed adds one byte, so the string may still
  // grow.
  converted.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}
