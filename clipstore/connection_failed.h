// The clip database could not be connected: the box is shown and the process is ending, so
// whatever was opening the database stops where it is.
#pragma once

#include <stdexcept>

namespace clipstore {

class ConnectionFailed : public std::runtime_error {
 public:
  ConnectionFailed() : std::runtime_error("clip database connection failed") {}
};

}  // namespace clipstore
