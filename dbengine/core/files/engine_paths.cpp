/*
 * Works on the text of paths alone, without asking the file system: it unifies delimiters, strips
 * or adds them at the ends, and cuts or replaces extensions. The helpers return views into the
 * caller's text or positions in it, and the public functions copy the outcome into a string of its
 * own. Extension handling rests on ExtensionStart, which looks at the last path part only.
 */
#include "dbengine/core/files/engine_paths.h"

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"

namespace dbe {
namespace {

constexpr char kDelimiter = SlashStr[0];

bool IsDelimiter(char c) { return c == SlashStr[0] || c == BackslashStr[0]; }

std::string_view WithoutTrailingDelimiters(std::string_view text) {
  while (!text.empty() && IsDelimiter(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view WithoutLeadingDelimiters(std::string_view text) {
  while (!text.empty() && IsDelimiter(text.front())) text.remove_prefix(1);
  return text;
}

// The characters listed here must stay the same as those IsDelimiter accepts.
std::size_t LastDelimiter(std::string_view path) { return path.find_last_of("/\\"); }

// Index of the extension's '.', or npos when the file name part has none.
std::size_t ExtensionStart(std::string_view name) {
  const std::size_t period = name.rfind(PeriodStr[0]);
  if (period == std::string_view::npos) return period;
  const std::size_t delimiter = LastDelimiter(name);
  // A period before the last delimiter belongs to a directory: in "archive.d/table" the period is
  // at 7 and the delimiter at 9, so there is no extension.
  if (delimiter != std::string_view::npos && delimiter > period) return std::string_view::npos;
  return period;
}

}  // namespace

std::string ForwardSlashesToBackslashes(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (IsDelimiter(c)) c = kDelimiter;
  }
  return result;
}

std::string AddTrailingBackslash(std::string_view path) {
  std::string result(TrimmedBlanks(path));
  // Empty text stays empty, since a lone delimiter would name the root directory.
  if (!result.empty() && !IsDelimiter(result.back())) result.push_back(kDelimiter);
  return result;
}

std::string RemoveTrailingBackslash(std::string_view path) {
  std::string_view text = TrimmedBlanks(path);
  // Takes one delimiter only: "db//" becomes "db/".
  if (!text.empty() && IsDelimiter(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string RemoveLeadingBackslash(std::string_view path) {
  std::string_view text = TrimmedBlanks(path);
  if (!text.empty() && IsDelimiter(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string RemoveTrailingBackslashes(std::string_view path) {
  return std::string(WithoutTrailingDelimiters(TrimmedBlanks(path)));
}

std::string RemoveLeadingBackslashes(std::string_view path) {
  return std::string(WithoutLeadingDelimiters(TrimmedBlanks(path)));
}

std::string StripBackslashes(std::string_view path) {
  return std::string(WithoutLeadingDelimiters(WithoutTrailingDelimiters(TrimmedBlanks(path))));
}

bool ContainsPath(std::string_view name) {
  for (const char c : name) {
    if (c == ColonStr[0] || IsDelimiter(c)) return true;
  }
  return false;
}

bool IsMemoryDirectory(std::string_view name) {
  // "/memory/" qualifies, while "Memory/db" does not, because inner delimiters are kept.
  return CompareIgnoreCase(StripBackslashes(name), "Memory") == 0;
}

std::string RemoveFileExt(std::string_view name, std::string_view ext) {
  const std::size_t start = ExtensionStart(name);
  if (start == std::string_view::npos) return std::string(name);
  // The compared part includes the period, so ext must be given as ".dat"; "dat" would never
  // match.
  if (!ext.empty() && CompareIgnoreCase(name.substr(start), ext) != 0) return std::string(name);
  return std::string(name.substr(0, start));
}

std::string ForceFileExt(std::string_view name, std::string_view ext, std::string_view new_ext) {
  std::string_view text = TrimmedBlanks(name);
  const std::size_t start = ExtensionStart(text);
  const std::string_view current =
      start == std::string_view::npos ? std::string_view() : text.substr(start);
  // With ext ".dat" and new_ext ".idx", "orders.dat" becomes "orders.idx", but "orders.v2" becomes
  // "orders.v2.idx".
  if (CompareIgnoreCase(current, ext) == 0 && start != std::string_view::npos) {
    text = text.substr(0, start);
  }
  return std::string(text) + std::string(new_ext);
}

std::string ExtractFileBaseName(std::string_view path, std::string_view ext) {
  const std::size_t delimiter = LastDelimiter(path);
  const std::string_view file_name =
      delimiter == std::string_view::npos ? path : path.substr(delimiter + 1);
  // "db/orders.dat" gives "orders" when ext is empty or ".dat"; a path ending in a delimiter gives
  // an empty name.
  return RemoveFileExt(file_name, ext);
}

}  // namespace dbe
