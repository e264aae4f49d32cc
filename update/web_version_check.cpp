/*
 * Runs the web check in a fixed order: fetch the version file, read its tags, settle the web page,
 * compare the versions and, for a newer published one, fetch the what's-new text. The address
 * where the override chain ended, not the one given, is the base for the later steps. A failure to
 * get the what's-new text does not change the outcome.
 */
#include "update/web_version_check.h"

#include "update/tag_lines.h"
#include "update/version_compare.h"
#include "update/version_file_download.h"
#include "update/whats_new.h"

int KV_DownloadWhatsNewFile(update::TDownloader& downloader, const std::string& program_name,
                            const std::string& version_file_address, const std::string& tag_value,
                            std::string& scratch_message, std::string& raw_text) {
  const auto address = update::WhatsNewAddress(version_file_address, tag_value);
  // The tag value may be a full address, so it obeys the same rule as an override: a version file
  // from the web cannot name a local what's-new file.
  if (!address || !update::MayFollowAddress(version_file_address, *address)) return -1;
  std::string scratch_final_address;
  return KV_DownloadFileContents(downloader, program_name, *address, scratch_final_address,
                                 scratch_message, raw_text, update::kWhatsNewLimitBytes);
}

int KV_GetWhatsNewText(update::TDownloader& downloader, const std::string& program_name,
                       const std::string& version_file_address, const std::string& tag_value,
                       std::string& scratch_message, std::string& raw_text, std::string& section,
                       const std::string& installed, const std::string& published) {
  if (KV_DownloadWhatsNewFile(downloader, program_name, version_file_address, tag_value,
                              scratch_message, raw_text) != 1) {
    return -1;
  }
  // An empty section gives -1 here although raw_text has been filled.
  return KV_ExtractWhatsNewSection(raw_text, installed, published, section);
}

int KV_CheckWebVersion(update::TDownloader& downloader, const std::string& program_name,
                       const std::string& version_file_address, const std::string& installed,
                       std::string& web_page, std::string& message, std::string& published,
                       std::string& raw_whats_new, std::string& whats_new_section) {
  std::string final_address;
  update::TDownloadedFile local_file;
  if (KV_DownloadVersionFileFollowingOverrides(downloader, program_name, version_file_address,
                                               final_address, message, local_file) != 1) {
    return update::kVersionFailed;
  }
  std::string whats_new_file;
  KV_ReadProgramVersionTag(local_file.Path(), published);
  KV_ReadWhatsNewFileTag(local_file.Path(), whats_new_file);
  // Checked before the comparison because this message can also name the address, which
  // KV_CompareVersionStrings does not know.
  if (published.empty()) {
    message = "Remote version information for " + program_name + " not found in " +
              final_address + update::OriginalAddressNote(version_file_address, final_address);
    return update::kVersionFailed;
  }
  std::string override_web_page;
  KV_ReadOverrideWebPageTag(local_file.Path(), override_web_page);
  // The page is opened in the desktop's browser: a web server may only name a web page.
  if (!override_web_page.empty() && update::MayFollowAddress(final_address, override_web_page)) {
    web_page = override_web_page;
  }

  // The web page is settled before this point, so an override also counts when the versions are
  // the same or the comparison fails.
  const int outcome = KV_CompareVersionStrings(program_name, installed, published, message);
  if (outcome == update::kVersionNewerPublished) {
    // Takes the messages of the what's-new fetch, so that they do not overwrite the comparison's
    // message.
    std::string scratch_message;
    // Passing final_address makes a bare file name resolve beside the version file that was really
    // read. The result is ignored: the newer version is reported with or without its text.
    KV_GetWhatsNewText(downloader, program_name, final_address, whats_new_file, scratch_message,
                       raw_whats_new, whats_new_section, installed, published);
  }
  return outcome;
}
