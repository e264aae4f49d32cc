/*
 * Splits and checks file names purely as text, without touching the disk; a refused name shows as
 * an empty string or false, never as an error.
 */
#include "dbengine/core/maintenance/backup_names.h"

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/files/engine_paths.h"

namespace dbe {

std::string FileNameWithoutFolder(std::string_view path) {
  const std::size_t delimiter = path.find_last_of("/\\");
  return std::string(delimiter == std::string_view::npos ? path : path.substr(delimiter + 1));
}

std::string TableNameOfFile(std::string_view file_name, std::string_view extension) {
  // A name that is nothing but the extension has no table part: with ".dat", "orders.dat" gives
  // "orders" and ".dat" gives an empty result.
  if (extension.empty() || file_name.size() <= extension.size()) return {};
  const std::string_view tail = file_name.substr(file_name.size() - extension.size());
  if (CompareIgnoreCase(tail, extension) != 0) return {};
  return std::string(file_name.substr(0, file_name.size() - extension.size()));
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (ContainsPath(name)) return false;
  return name.find('\0') == std::string_view::npos;
}

}  // namespace dbe
