/*
 * Walks two version texts in step, one component per round, until a pair differs, cannot be used
 * or both sides run out. The first difference decides.
 */
#include "update/version_compare.h"

#include "util/kv_convert.h"
#include "util/kv_split.h"

int KV_CompareVersionStrings(const std::string& program_name, const std::string& installed,
                             const std::string& published, std::string& message) {
  // The published text is checked first, so when both are empty the message speaks of the remote
  // one.
  if (published.empty()) {
    message = "Remote version information for " + program_name + " not found.";
    return update::kVersionFailed;
  }
  if (installed.empty()) {
    message = "Local version information for " + program_name + " not found.";
    return update::kVersionFailed;
  }
  // Splitting consumes these copies, which leaves the full version texts for the messages.
  std::string installed_rest = installed;
  std::string published_rest = published;
  for (;;) {
    std::string installed_part;
    std::string published_part;
    KV_SplitAtChar(installed_rest, installed_part, '.');
    KV_SplitAtChar(published_rest, published_part, '.');
    // Both sides must run out. With 1.2 against 1.2.0 the third round compares an empty part, read
    // as 0, with 0, and the fourth finds both empty.
    if (installed_part.empty() && published_part.empty()) return update::kVersionSame;
    const long installed_number = KV_StrToLong(installed_part.c_str());
    const long published_number = KV_StrToLong(published_part.c_str());
    if (installed_number == -1 || published_number == -1) {
      message = "Version information for " + program_name + " in wrong format.";
      return update::kVersionFailed;
    }
    if (published_number < installed_number) {
      message = "You have a newer version of " + program_name + " (v" + installed +
                ") than what's on the web (v" + published + ").";
      return update::kVersionNewerInstalled;
    }
    if (published_number > installed_number) {
      message = "A new version of " + program_name + " is available (v" + published + ").";
      return update::kVersionNewerPublished;
    }
  }
}
