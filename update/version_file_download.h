// Fetching the remote version file, following the "Override_VersionFileRemote" addresses it
// may name, and fetching a whole small text file the same way. Addresses named by a file that
// came from the web must be web addresses too: a server never points the program at local files.
#pragma once

#include <cstddef>
#include <string>

#include "update/downloaded_file.h"
#include "update/downloader.h"

namespace update {

// The most overrides followed in one fetch.
inline constexpr int kMaxVersionFileOverrides = 10;

// Whether an address named inside the file fetched from `from` may be fetched: a file from an
// http or https address may name only http and https addresses.
bool MayFollowAddress(const std::string& from, const std::string& to);

// " (originally <given> before redirect)" when overrides moved the address, else empty.
std::string OriginalAddressNote(const std::string& given, const std::string& final_address);

}  // namespace update

// Fetches the address and then, as long as the fetched file names another address, that one.
// 1 with the last fetched copy in local_file and its address in final_address; -1 with the
// message when nothing could be fetched or the chain went past the limit.
int KV_DownloadVersionFileFollowingOverrides(update::TDownloader& downloader,
                                             const std::string& program_name,
                                             const std::string& address, std::string& final_address,
                                             std::string& message,
                                             update::TDownloadedFile& local_file);

// The text of the file at the address (overrides followed), at most byte_limit bytes and cut
// at its first zero byte; the local copy is removed. 1 with the text, -1 otherwise.
int KV_DownloadFileContents(update::TDownloader& downloader, const std::string& program_name,
                            const std::string& address, std::string& final_address,
                            std::string& message, std::string& contents, std::size_t byte_limit);
