// The web half of the update check: fetch the published version file, compare its version
// with the installed one and, when a newer one is out, fetch the what's-new entries since the
// installed version. Blocks until the fetches end or time out.
#pragma once

#include <string>

#include "update/downloader.h"

// Fetches the what's-new file that the version file's WhatsNewFile value names; its messages
// go to scratch_message and reach no user. 1 with the text, -1 when there is none.
int KV_DownloadWhatsNewFile(update::TDownloader& downloader, const std::string& program_name,
                            const std::string& version_file_address, const std::string& tag_value,
                            std::string& scratch_message, std::string& raw_text);

// The what's-new text and its section between the two versions; -1 when there is none.
int KV_GetWhatsNewText(update::TDownloader& downloader, const std::string& program_name,
                       const std::string& version_file_address, const std::string& tag_value,
                       std::string& scratch_message, std::string& raw_text, std::string& section,
                       const std::string& installed, const std::string& published);

// Compares the installed version with the one the version file at the address publishes (see
// version_compare.h for the outcomes). An "Override_WebPage" of the version file replaces
// web_page; the message tells every outcome but the same version; a newer published version
// comes with its what's-new text and section (empty when there is none).
int KV_CheckWebVersion(update::TDownloader& downloader, const std::string& program_name,
                       const std::string& version_file_address, const std::string& installed,
                       std::string& web_page, std::string& message, std::string& published,
                       std::string& raw_whats_new, std::string& whats_new_section);
