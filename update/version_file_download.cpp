/*
 * Downloads a version file and follows the override addresses it names, one download per round.
 * Each named address is checked against the one that named it before it is fetched.
 * KV_DownloadFileContents runs the same chain and then reads the last copy into a string.
 */
#include "update/version_file_download.h"

#include "platform/os/c_file.h"
#include "update/tag_lines.h"
#include "util/kv_existence.h"
#include "util/kv_launch.h"
#include "util/kv_text.h"

namespace update {
namespace {

bool IsWebAddress(const std::string& address) {
  // Lower-casing the scheme makes "HTTP" and "Https" count as web schemes too.
  const std::string scheme = KV_ToLower(util::AddressScheme(address));
  return scheme == "http" || scheme == "https";
}

}  // namespace

std::string OriginalAddressNote(const std::string& given, const std::string& final_address) {
  if (given == final_address) return {};
  return " (originally " + given + " before redirect)";
}

bool MayFollowAddress(const std::string& from, const std::string& to) {
  return !IsWebAddress(from) || IsWebAddress(to);
}

}  // namespace update

int KV_DownloadVersionFileFollowingOverrides(update::TDownloader& downloader,
                                             const std::string& program_name,
                                             const std::string& address, std::string& final_address,
                                             std::string& message,
                                             update::TDownloadedFile& local_file) {
  final_address = address;
  // An empty referrer marks the first round, where the address comes from the caller and not from
  // a fetched file, so MayFollowAddress is not asked.
  std::string referrer;
  int overrides = 0;
  for (;;) {
    // Dropping the previous copy first means that a refused address leaves nothing held, which
    // ends the loop below and leads to the failure message.
    local_file = {};
    std::string reason;
    if (referrer.empty() || update::MayFollowAddress(referrer, final_address)) {
      local_file = downloader.Download(final_address, reason);
    }
    if (!local_file.HoldsFile()) break;
    std::string override_address;
    KV_ReadOverrideVersionFileRemoteTag(local_file.Path(), override_address);
    // A file that names its own address ends the chain as a success. A longer circle, such as A to
    // B to A, is ended by the counter.
    if (override_address.empty() || override_address == final_address) break;
    referrer = final_address;
    final_address = override_address;
    // Ten overrides are followed, which makes eleven downloads at most; the eleventh override
    // fails.
    if (++overrides > update::kMaxVersionFileOverrides) {
      local_file = {};
      message = "Too many redirect Overrides for " + program_name + " found in " + final_address +
                update::OriginalAddressNote(address, final_address);
      return -1;
    }
  }
  if (local_file.HoldsFile() && KV_FileExists(local_file.Path().c_str())) return 1;
  message = "Could not download internet version file for " + program_name + " at " +
            final_address + update::OriginalAddressNote(address, final_address);
  return -1;
}

int KV_DownloadFileContents(update::TDownloader& downloader, const std::string& program_name,
                            const std::string& address, std::string& final_address,
                            std::string& message, std::string& contents, std::size_t byte_limit) {
  update::TDownloadedFile local_file;
  if (KV_DownloadVersionFileFollowingOverrides(downloader, program_name, address, final_address,
                                               message, local_file) != 1) {
    return -1;
  }
  // Declared after local_file, so it is destroyed before the copy it reads from.
  const os::CFile file = os::OpenCFile(local_file.Path(), "rb");
  if (file == nullptr) return -1;
  std::string bytes(byte_limit, '\0');
  // Shrinks the buffer to the bytes actually read, so a file shorter than byte_limit leaves no
  // padding.
  bytes.resize(std::fread(bytes.data(), 1, byte_limit, file.get()));
  contents = bytes.substr(0, bytes.find('\0'));
  return 1;
}
