// How a second start of the program asks the running one to show itself: a named pipe in the
// user's runtime folder that the running instance keeps open and watches; a later start rings
// it by writing one byte. Only the holder of the instance lock listens, so one listener per key.
#pragma once

#include <string>

#include "platform/os/file_descriptor.h"

namespace os {

class InstanceDoorbell {
 public:
  // Makes (or takes over a stale) pipe for the key in the folder and listens on it. Throws
  // std::system_error when it cannot be made or opened.
  InstanceDoorbell(const std::string& folder, const std::string& key);
  // The pipe goes with its listener.
  ~InstanceDoorbell();
  InstanceDoorbell(InstanceDoorbell&&) = default;
  InstanceDoorbell& operator=(InstanceDoorbell&&) = default;

  // Readable while a ring waits: the descriptor to watch.
  int ReadFd() const { return fd_.Get(); }
  // Whether anyone rang since the last call; takes every waiting ring. Never blocks.
  bool TakeRings();

  // Rings the listener of the key; false when nobody listens (no pipe, or its listener is
  // gone). Never blocks.
  static bool Ring(const std::string& folder, const std::string& key);

 private:
  FileDescriptor fd_;
  std::string path_;
};

}  // namespace os
