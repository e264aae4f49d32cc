// Fetching one address into a local file. The update check reaches the network only through
// this interface, so tests can count and script what it fetches.
#pragma once

#include <string>

#include "update/downloaded_file.h"

namespace update {

class TDownloader {
 public:
  virtual ~TDownloader() = default;
  // The contents at the address in a fresh local file; an empty object when the address could
  // not be fetched, with the reason in reason (for logs; the user sees the caller's text).
  virtual TDownloadedFile Download(const std::string& address, std::string& reason) = 0;
};

}  // namespace update
