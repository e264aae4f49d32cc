// The downloader over libcurl: http, https and file addresses, HTTP redirects followed to http
// and https only, server errors (404 ...) as failures, and a bound on the connection and on the
// whole transfer, since the check blocks the GUI thread while it waits.
#pragma once

#include <cstdint>

#include "update/downloader.h"

namespace update {

// Version and what's-new files are a few kilobytes: a server sending more than this is refused,
// so a fast one cannot fill the disk within the time-out.
inline constexpr std::int64_t kMaxDownloadBytes = 16 * 1024 * 1024;

struct TDownloadTimeouts {
  long connect_ms = 10'000;
  long total_ms = 30'000;
};

class TCurlDownloader final : public TDownloader {
 public:
  explicit TCurlDownloader(TDownloadTimeouts timeouts = {});
  ~TCurlDownloader() override;
  TCurlDownloader(const TCurlDownloader&) = delete;
  TCurlDownloader& operator=(const TCurlDownloader&) = delete;

  TDownloadedFile Download(const std::string& address, std::string& reason) override;

 private:
  TDownloadTimeouts timeouts_;
};

}  // namespace update
