/*
 * Reads a file's version block once and answers later queries from that copy. Open must succeed
 * first, because a query builds its path from the translation found there.
 */
#include "util/file_version.h"

#include <cstdio>

#include "util/version_resource.h"

bool CFileVersion::Open(const std::string& fileName) {
  Close();
  auto block = util::ReadVersionResourceOfFile(fileName);
  if (!block) return false;
  const auto table = util::QueryVersionValue(*block, "\\VarFileInfo\\Translation");
  if (!table || table->bytes.size() < 4) return false;
  // Only the first entry counts: language word, then code-page word.
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(table->bytes[at] | table->bytes[at + 1] << 8);
  };
  // The words are little-endian: bytes 09 04 B0 04 give 0x040904B0, which QueryValue writes as
  // "040904b0".
  translation_ = word(0) << 16 | word(2);
  // Stored last, since non-empty data is what makes IsOpen true.
  version_data_ = std::move(*block);
  return true;
}

void CFileVersion::Close() {
  version_data_.clear();
  translation_ = 0;
}

std::string CFileVersion::QueryValue(const std::string& valueName, std::uint32_t translation) const {
  if (!IsOpen()) return {};
  // Eight hex digits and the terminating zero.
  char table[9];
  std::snprintf(table, sizeof table, "%08x", translation != 0 ? translation : translation_);
  const auto value =
      util::QueryVersionValue(version_data_, std::string("\\StringFileInfo\\") + table + "\\" +
                                                 valueName);
  return value ? util::VersionText(*value) : std::string();
}
