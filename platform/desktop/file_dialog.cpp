/*
 * Splits a dialog's filter at '|' into description and pattern pairs, the patterns again at ';',
 * and separately completes a chosen path, by string work alone.
 */
#include "platform/desktop/file_dialog.h"

namespace desktop {
namespace {

std::string TrimmedBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> SplitAt(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(delimiter, start);
    // Empty parts are kept so the pairs stay aligned; at the last part end is npos, and substr
    // clamps the huge count to the rest of the text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
  std::vector<FileFilterEntry> entries;
  // SplitAt returns one part even for empty text, so without this check a blank filter would give
  // a nameless "*" entry.
  if (TrimmedBlanks(filter).empty()) return entries;
  const std::vector<std::string> parts = SplitAt(filter, '|');
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FileFilterEntry entry{TrimmedBlanks(parts[i]), {}};
    if (i + 1 < parts.size()) {
      for (const std::string& pattern : SplitAt(parts[i + 1], ';')) {
        const std::string trimmed = TrimmedBlanks(pattern);
        if (!trimmed.empty()) entry.patterns.push_back(trimmed);
      }
    }
    if (entry.patterns.empty()) entry.patterns.push_back("*");
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  const std::string bare = extension.starts_with('.') ? extension.substr(1) : extension;
  if (bare.empty() || path.empty() || path.back() == '/') return path;
  const std::size_t slash = path.rfind('/');
  // Only the part after the last slash is searched, so "/a.b/c" with "csv" becomes "/a.b/c.csv".
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // A leading dot names a hidden file, not an extension.
  if (name.find('.', 1) != std::string::npos) return path;
  return path + "." + bare;
}

}  // namespace desktop
