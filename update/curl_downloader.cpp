/*
 * Fetches one address into a temporary file with a libcurl handle made for that call. libcurl
 * passes the received bytes to WriteToFile, which counts them against the size limit and writes
 * them through the file's descriptor. The file is returned only after the transfer and the closing
 * have both succeeded; on the other paths its destructor removes what was written and the reason
 * is filled in.
 */
#include "update/curl_downloader.h"

#include <curl/curl.h>

#include <memory>
#include <string>
#include <system_error>

#include "platform/os/code_page.h"
#include "platform/os/descriptor_io.h"

namespace update {
namespace {

struct CurlEasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct DownloadTarget {
  const TDownloadedFile* file;
  std::int64_t written = 0;
  bool too_large = false;
};

// Appends the received bytes to the download file; a short write, or a download past the size
// limit, makes libcurl stop with a write error.
size_t WriteToFile(char* data, size_t size, size_t count, void* target_pointer) {
  auto* target = static_cast<DownloadTarget*>(target_pointer);
  const auto bytes = static_cast<std::int64_t>(size * count);
  // Checked before writing, so the file never grows past the limit: a total of exactly 16777216
  // bytes passes, one byte more is refused.
  if (target->written + bytes > kMaxDownloadBytes) {
    // libcurl reports the same write error for a full disk, so this flag is what lets Download
    // name the size as the reason.
    target->too_large = true;
    return 0;
  }
  if (os::WriteFully(target->file->WriteFd(), data, bytes) != bytes) return 0;
  target->written += bytes;
  return size * count;
}

}  // namespace

TCurlDownloader::TCurlDownloader(TDownloadTimeouts timeouts) : timeouts_(timeouts) {
  // libcurl counts these calls; the destructor's cleanup pairs with this one.
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

TCurlDownloader::~TCurlDownloader() { curl_global_cleanup(); }

TDownloadedFile TCurlDownloader::Download(const std::string& address, std::string& reason) {
  reason.clear();
  CurlEasy curl(curl_easy_init());
  if (!curl) {
    reason = "the transfer library could not start";
    return {};
  }
  TDownloadedFile file;
  try {
    file = TDownloadedFile::Create();
  } catch (const std::system_error& error) {
    reason = error.what();
    return {};
  }
  char error_text[CURL_ERROR_SIZE] = {};
  const std::string native_address = os::Cp1252ToUtf8(address);
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, native_address.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // A file address works when the caller gives it, but a server cannot redirect the download to a
  // local file.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  // Without this a 404 page would count as a successful download and be read as a version file.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connect_ms);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeouts_.total_ms);
  // No signals: the time-outs must not disturb the rest of the program.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteToFile);
  DownloadTarget target{&file};
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &target);
  // A server that states its size is refused before anything is written.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxDownloadBytes));
  const CURLcode result = curl_easy_perform(handle);
  // Two ways to be too large: the flag comes from the running count, the result code from a size
  // known in advance. This test precedes the general one so that the size is named instead of a
  // plain write error.
  if (target.too_large || result == CURLE_FILESIZE_EXCEEDED) {
    reason = "the download is larger than " + std::to_string(kMaxDownloadBytes) + " bytes";
    return {};
  }
  if (result != CURLE_OK) {
    // The buffer starts zeroed, so an empty one means libcurl left no detail and its general text
    // for the code is used.
    reason = error_text[0] != '\0' ? error_text : curl_easy_strerror(result);
    return {};
  }
  // Some write failures are only reported on closing, so success is not declared before this.
  if (!file.CloseForWriting()) {
    reason = "the download could not be written";
    return {};
  }
  return file;
}

}  // namespace update
