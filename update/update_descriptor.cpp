/*
 * Finds the update descriptor in a folder and reads its web page, version and version file address
 * in one pass over its lines.
 */
#include "update/update_descriptor.h"

#include "platform/os/find_files.h"
#include "update/tag_lines.h"
#include "util/kv_paths.h"

std::string KV_FindUpdateDescriptorFile(const std::string& folder) {
  for (const auto& entry : os::FindFiles(folder, "*.fhupdate")) {
    // The first match that is not a folder is taken; with several descriptors the order of the
    // listing decides.
    if (!entry.is_directory) return util::JoinPath(folder, entry.name);
  }
  return {};
}

bool KV_ReadLocalUpdateDescriptor(const std::string& path, std::string& web_page,
                                  std::string& version, std::string& version_file_address) {
  web_page.clear();
  version.clear();
  version_file_address.clear();
  update::TTagLineReader reader(path);
  if (!reader.IsOpen()) return false;
  bool found_web_page = false;
  while (const auto line = reader.NextLine()) {
    // The three tests are independent, so one line may hold several tags, and a later line
    // replaces an earlier value.
    if (auto value = update::TagValueInLine(*line, "<WebPage>", "</WebPage>")) {
      web_page = std::move(*value);
      found_web_page = true;
    }
    if (auto value = update::TagValueInLine(*line, "<VersionFileRemote>", "</VersionFileRemote>")) {
      version_file_address = std::move(*value);
    }
    if (auto value = update::TagValueInLine(*line, "<Version>", "</Version>")) {
      version = std::move(*value);
    }
  }
  // Only the web page decides success; the version and the address may be empty on true and filled
  // on false.
  return found_web_page;
}

bool KV_ReadUpdateDescriptorInFolder(const std::string& folder, std::string& web_page,
                                     std::string& version, std::string& version_file_address) {
  const std::string path = KV_FindUpdateDescriptorFile(folder);
  // The caller's texts are left as they were here, while a descriptor that cannot be opened
  // empties them.
  if (path.empty()) return false;
  return KV_ReadLocalUpdateDescriptor(path, web_page, version, version_file_address);
}
