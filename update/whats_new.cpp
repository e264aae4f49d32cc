/*
 * Works out where the what's-new text is published and cuts out the part that concerns the user.
 * The order of the two version markers in the text tells whether it runs newest first or oldest
 * first, and that decides which end is kept.
 */
#include "update/whats_new.h"

#include <algorithm>

#include "util/kv_paths.h"

namespace update {
namespace {

// The position of the version's marker line: "@" + version, else "@v" + version.
std::size_t MarkerPosition(const std::string& text, const std::string& version) {
  const std::size_t plain = text.find("@" + version);
  if (plain != std::string::npos) return plain;
  return text.find("@v" + version);
}

}  // namespace

std::optional<std::string> WhatsNewAddress(const std::string& version_file_address,
                                           const std::string& tag_value) {
  const std::string base = KV_ExtractFolder(version_file_address);
  if (tag_value.empty()) return base + "/whatsnew.txt";
  if (tag_value == kNoWhatsNewFile) return std::nullopt;
  // A value without "://" is taken as a name relative to the version file's folder.
  if (tag_value.find("://") == std::string::npos) return base + "/" + tag_value;
  return tag_value;
}

}  // namespace update

int KV_ExtractWhatsNewSection(const std::string& raw_text, const std::string& installed,
                              const std::string& published, std::string& section) {
  const std::size_t installed_at = update::MarkerPosition(raw_text, installed);
  const std::size_t published_at = update::MarkerPosition(raw_text, published);
  if (installed_at == std::string::npos || published_at == std::string::npos) {
    section = raw_text;
  } else if (published_at <= installed_at) {
    section = raw_text.substr(0, installed_at);
  } else {
    // The entry after the installed version's: the first marker that begins a line.
    const std::size_t after_lf = raw_text.find("\n@", installed_at + 1);
    const std::size_t after_cr = raw_text.find("\r@", installed_at + 1);
    // npos is the largest value, so the minimum picks the break that was found when the other is
    // missing.
    const std::size_t line_break = std::min(after_lf, after_cr);
    section = line_break == std::string::npos ? raw_text : raw_text.substr(line_break + 1);
  }
  return section.empty() ? -1 : 1;
}
