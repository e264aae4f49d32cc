/*
 * Builds a full path from a folder pattern and a name pattern. The main routine fills the
 * placeholders, moves folder levels found in the name over to the folder, has the folder resolved
 * and created, then cleans the joined path and numbers it if asked. The order matters: the folder
 * must exist before numbering tries to create a file in it. Nothing is kept between calls; which
 * number is free is decided by the disk alone.
 */
#include "util/kv_unique_filename.h"

#include <algorithm>
#include <cerrno>

#include "platform/desktop/message_box.h"
#include "platform/os/empty_file.h"
#include "util/kv_convert.h"
#include "util/kv_existence.h"
#include "util/kv_folder_ops.h"
#include "util/kv_paths.h"
#include "util/kv_placeholders.h"
#include "util/kv_safe_filename.h"
#include "util/kv_split.h"
#include "util/kv_text.h"
#include "util/kv_time_format.h"
#include "util/path_delimiter.h"

namespace {

constexpr char kNumberMarker[] = "_NUM_";
constexpr int kNumberTries = 999;  // none, then 001..998

// An empty value leaves the token standing in the text rather than deleting it.
void ReplaceNonEmpty(std::string& text, const std::string& token, const std::string& value) {
  if (!value.empty()) KV_ReplaceAll(text, token, value, false);
}

// Patterns are stored text: a backslash there is a delimiter.
std::string WithPlatformDelimiters(std::string text) {
  std::replace(text.begin(), text.end(), util::kForeignPathDelimiter, util::kPathDelimiter);
  return text;
}

std::string CollapseDoubledDelimiters(const std::string& text) {
  const std::string doubled(2, util::kPathDelimiter);
  std::string result = text;
  KV_ReplaceAll(result, doubled, std::string(1, util::kPathDelimiter), false);
  return result;
}

// Without an identifier the tokens go, underscores included.
int ReplaceIdentifierTokens(std::string& name, const std::string& identifier) {
  if (identifier.empty()) {
    for (const char* token : {"%_IDENTIFIER_%", "%_IDENTIFIER%", "%IDENTIFIER_%", "%IDENTIFIER%"}) {
      KV_ReplaceAll(name, token, "", false);
    }
    return 0;
  }
  // Each spelling has its own pair of percent signs, so none matches inside another. With
  // identifier "AB", "x%_IDENTIFIER%" becomes "x_AB". The sum tells the caller whether the pattern
  // placed the identifier itself.
  return KV_ReplaceAll(name, "%_IDENTIFIER_%", "_" + identifier + "_", false) +
         KV_ReplaceAll(name, "%_IDENTIFIER%", "_" + identifier, false) +
         KV_ReplaceAll(name, "%IDENTIFIER_%", identifier + "_", false) +
         KV_ReplaceAll(name, "%IDENTIFIER%", identifier, false);
}

// Splits a name holding folders into its last level and the folders before it (without outer
// separators).
void SplitFolderFromName(std::string& name, std::string& folders) {
  // Expects a name with at least one delimiter. "a/b/c" leaves "c" with folders "a/b"; "/c" leaves
  // "c" with empty folders, which the caller must read as the root.
  const std::size_t last = name.find_last_of(util::kPathDelimiter);
  folders = KV_StripOuterSeparators(name.substr(0, last));
  name.erase(0, last + 1);
}

}  // namespace

char KV_DetectPathSeparator(const std::string& text, char defaultSeparator) {
  const bool backslashes = text.find('\\') != std::string::npos;
  const bool slashes = text.find('/') != std::string::npos;
  if (backslashes && !slashes) return '\\';
  if (slashes && !backslashes) return '/';
  return defaultSeparator;
}

std::string KV_StripOuterSeparators(std::string text) {
  if (text.empty()) return text;
  if (text[0] == util::kForeignPathDelimiter &&
      (text.size() < 2 || !util::IsPathDelimiter(text[1]))) {
    text.erase(0, 1);
  }
  if (text.size() > 1 && util::IsPathDelimiter(text.back())) text.pop_back();
  // Two backslashes alone pass the first test, lose one to the second and are cleared here.
  if (text.size() == 1 && text[0] == util::kForeignPathDelimiter) text.clear();
  return text;
}

std::string KV_ResolveRelativePath(std::string path, std::string baseFolder) {
  // Both separators are detected before stripping, which may remove the only one present: "\sub"
  // would otherwise count as having none.
  const char path_separator = KV_DetectPathSeparator(path, util::kPathDelimiter);
  const char base_separator = KV_DetectPathSeparator(baseFolder, util::kPathDelimiter);
  path = KV_StripOuterSeparators(path);
  baseFolder = KV_StripOuterSeparators(baseFolder);
  if (!KV_IsRelativePath(path.c_str())) return path;

  // Remembered now, because going up can empty baseFolder and lose the sign that it began at the
  // root.
  const bool base_is_root_based = !baseFolder.empty() && baseFolder[0] == util::kPathDelimiter;
  // Each round takes one leading ".." off the path and one level off the base. For "../../c" on
  // "/a/b" the base becomes "/a", then empty and so "/" again, and the result is "/c".
  while (!path.empty()) {
    std::string rest = path;
    std::string level;
    KV_SplitAtChar(rest, level, path_separator);
    if (level == "..") {
      std::string last_level;
      KV_SplitAtLastChar(baseFolder, last_level, base_separator);
      // Going up from a level under the root ends at the root, not at nothing.
      // Appended, not assigned: GCC 12 misreads the char-pointer assignment as overlapping.
      if (baseFolder.empty() && base_is_root_based) baseFolder.push_back('/');
      path = rest;
      continue;
    }
    // The climb ends at the first level other than "..", so "x/../y" keeps its inner "..".
    if (level == "." || level.empty()) path = rest;
    break;
  }

  if (path.empty()) return baseFolder;
  if (baseFolder.empty()) return path;
  // A base that was climbed to the root already ends in its separator; adding another would double
  // it.
  if (baseFolder.back() == base_separator) return baseFolder + path;
  return baseFolder + base_separator + path;
}

std::string KV_ResolveFolder(std::string path, const std::string& defaultPath,
                             const std::string& baseFolder, const std::string& configDir,
                             const std::string& curDir, const std::string& topDir, bool create) {
  if (path.empty()) path = defaultPath;
  path = KV_ExpandAllPlaceholders(path);
  ReplaceNonEmpty(path, "%CONFIGDIR%", configDir);
  ReplaceNonEmpty(path, "%CURDIR%", curDir);
  ReplaceNonEmpty(path, "%TOPDIR%", topDir);
  // Tested only after the placeholders are filled, since a path starting with "%CURDIR%" may turn
  // out absolute.
  if (KV_IsRelativePath(path.c_str())) path = KV_ResolveRelativePath(path, baseFolder);

  if (create) {
    // Time fields are filled in this copy only. For "/log/%H" at nine o'clock the folder "/log/09"
    // is made, but "/log/%H" is returned.
    std::string folder = path;
    if (folder.find('%') != std::string::npos) {
      folder = KV_ExpandTimeFormat(KV_ExpandAllPlaceholders(folder));
    }
    if (!KV_FolderExists(folder.c_str()) && !KV_CreateFolderPath(folder)) {
      desktop::ShowMessageBox("Error creating non-existing directory: '" + folder + "'.", "Error",
                              desktop::MessageBoxButtons::kOk);
    }
  }
  return path;
}

std::string KV_NumberUntilFree(const std::string& path, const std::string& extension) {
  const std::size_t marker = path.find(kNumberMarker);
  for (int attempt = 0; attempt < kNumberTries; ++attempt) {
    const std::string number = attempt == 0 ? std::string() : KV_IntToZeroPadded(attempt, 3);
    std::string candidate;
    if (marker == std::string::npos) {
      // Without a marker the digits follow the path directly: "shot", then "shot001".
      candidate = path + number;
    } else {
      std::size_t cut_from = marker;
      // Drops the underscore that would dangle without a number: "shot__NUM_" gives "shot" first,
      // then "shot_001".
      if (attempt == 0 && marker > 0 && path[marker - 1] == '_') --cut_from;
      candidate = path.substr(0, cut_from) + number +
                  path.substr(marker + std::string(kNumberMarker).size());
    }
    candidate += extension;
    // Creating the file is itself the test for a free name, so there is no gap between checking
    // and taking it. On failure errno is read before the existence check, which could overwrite
    // it.
    if (os::CreateEmptyFile(candidate, os::IfFileExists::kFail)) return candidate;
    // A name that cannot be created for another reason (such as a missing folder) is not taken; the
    // caller meets the real error when it writes.
    if (errno != EEXIST && !KV_FileExists(candidate.c_str())) return candidate;
  }
  return path;
}

std::string KV_MakeUniqueFilename(const std::string& configDir, const std::string& curDir,
                                  const std::string& topDir, std::string folderPattern,
                                  const std::string& extension, std::string namePattern,
                                  const std::string& identifier, std::int32_t number,
                                  bool makeUnique, bool prefixIdentifier, bool expandTime) {
  std::string folder = WithPlatformDelimiters(folderPattern);
  std::string name = WithPlatformDelimiters(namePattern);

  // Number 7 turns "%num%" into "0007"; with -1 the token stays until it becomes the marker
  // further down.
  if (number != -1) KV_ReplaceAll(name, "%num%", KV_IntToZeroPadded(number, 4), false);
  name = KV_ExpandAllPlaceholders(name);

  ReplaceNonEmpty(name, "%CONFIGDIR%", configDir);
  ReplaceNonEmpty(folder, "%CONFIGDIR%", configDir);
  ReplaceNonEmpty(name, "%CURDIR%", curDir);
  ReplaceNonEmpty(folder, "%CURDIR%", curDir);
  ReplaceNonEmpty(folder, "%TOPDIR%", topDir);

  const int identifier_tokens = ReplaceIdentifierTokens(name, identifier);
  // The prefix is only for patterns that did not place the identifier: "AB" and "x" give "AB_x".
  if (!identifier.empty() && identifier_tokens == 0 && prefixIdentifier) {
    name = name.empty() ? identifier : identifier + "_" + name;
  }

  // Inserted folders may end in a delimiter: "/cfg/" put into "%CONFIGDIR%/x" gives "/cfg//x",
  // reduced here to "/cfg/x".
  name = CollapseDoubledDelimiters(name);
  folder = CollapseDoubledDelimiters(folder);
  // Must precede the time formatting, where strftime would read the "%n" of "%num%" as a line
  // feed.
  KV_ReplaceAll(name, "%num%", kNumberMarker, false);

  if (expandTime) {
    name = KV_ExpandTimeFormat(name);
    folder = KV_ExpandTimeFormat(KV_ExpandAllPlaceholders(folder));
  }

  if (name.find(util::kPathDelimiter) != std::string::npos) {
    std::string name_folders;
    // Must be asked before the split, which leaves only the last level in name.
    const bool relative = KV_IsRelativePath(name.c_str());
    SplitFolderFromName(name, name_folders);
    if (relative) {
      // A relative name extends the folder: "/out" with "a/b" becomes folder "/out/a" and name
      // "b".
      folder = KV_StripOuterSeparators(folder);
      if (folder.empty() || name_folders.empty()) {
        folder += name_folders;
      } else {
        folder += util::kPathDelimiter + name_folders;
      }
    } else {
      // An absolute name replaces the folder pattern altogether: "/x/b" gives folder "/x", and
      // "/b" gives the root.
      folder = name_folders.empty() ? std::string(1, util::kPathDelimiter) : name_folders;
    }
  } else {
    folder = KV_StripOuterSeparators(folder);
  }

  // The base is empty, so a relative folder stays relative. An empty folder is skipped, and the
  // name then stands alone.
  if (!folder.empty()) folder = KV_ResolveFolder(folder, "", "", configDir, curDir, topDir, true);

  // Joining to the root doubles the delimiter, "/" and "b" giving "//b", which is why the collapse
  // comes after it.
  std::string full = folder.empty() ? name : folder + util::kPathDelimiter + name;
  full = CollapseDoubledDelimiters(KV_SafeFilename(full, false, util::kPathDelimiter));

  // Kept apart from the path so that a number lands before it, as in "shot001.png".
  const std::string dotted_extension = extension.empty() ? std::string() : "." + extension;
  return makeUnique ? KV_NumberUntilFree(full, dotted_extension) : full + dotted_extension;
}
