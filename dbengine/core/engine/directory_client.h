// A cursor or query statement registered with the database directory it works in. The
// directory closes every client when it goes and then detaches it, so that the client's own
// end no longer unregisters from a directory that is gone. The client's owner frees it.
#pragma once

namespace dbe {

class TDirectoryClient {
 public:
  TDirectoryClient() = default;
  TDirectoryClient(const TDirectoryClient&) = delete;
  TDirectoryClient& operator=(const TDirectoryClient&) = delete;

  // Closes what the client has open in the directory: a cursor its table, a statement its query.
  virtual void CloseForDirectory() = 0;
  // The directory is going; the client forgets it.
  virtual void DetachDirectory() = 0;

 protected:
  ~TDirectoryClient() = default;
};

}  // namespace dbe
