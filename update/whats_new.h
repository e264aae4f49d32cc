// The what's-new file: where it is published beside the version file, and the part of it that
// lies between the installed version's entry and the published one's. Each entry begins with a
// marker line "@" or "@v" followed by the version text; entries may run either way.
#pragma once

#include <optional>
#include <string>

namespace update {

// The name that says a version file has no what's-new file.
inline constexpr const char* kNoWhatsNewFile = "none";

// The largest what's-new text kept, in bytes.
inline constexpr std::size_t kWhatsNewLimitBytes = 999999;

// The what's-new address for the WhatsNewFile value of the version file at
// version_file_address: "whatsnew.txt" beside it when the value is empty, the value itself
// when it holds "://", else the value beside the version file. Nothing for "none".
std::optional<std::string> WhatsNewAddress(const std::string& version_file_address,
                                           const std::string& tag_value);

}  // namespace update

// The entries newer than the installed version: with the newest entry first, the text before
// the installed version's marker; oldest first, the text from the marker after the installed
// one's entry to the end. The whole text when either marker is missing. 1 for a section, -1
// when it is empty.
int KV_ExtractWhatsNewSection(const std::string& raw_text, const std::string& installed,
                              const std::string& published, std::string& section);
