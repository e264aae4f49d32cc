// The remote session's client socket: one TCP connection over POSIX sockets, written and read
// in whole buffers, with a bounded wait for readable data. A failure to connect throws
// std::system_error; sends and receives report failures in their results and keep the error
// code for the engine's LastSocketError.
// Used by one thread at a time (the session's request lock).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/os/file_descriptor.h"

namespace dbe {

struct TSocketAddress {
  std::string Host;     // a name to resolve; empty: Address
  std::string Address;  // a numeric address
  std::int32_t Port = 0;
  std::string Service;  // a service name; empty: Port
};

class TDataSocket {
 public:
  TDataSocket() = default;
  TDataSocket(const TDataSocket&) = delete;
  TDataSocket& operator=(const TDataSocket&) = delete;

  // Connects to the first address that answers within timeout_ms; std::system_error when none.
  void Open(const TSocketAddress& address, std::int32_t timeout_ms);
  void Close() { fd_.Close(); }
  // Open, and the peer has not closed its end (data waiting does not count as closed).
  bool IsConnected() const;
  // True as soon as data (or the peer's close) can be read, false after timeout_ms without.
  bool WaitForData(std::int32_t timeout_ms) const;
  // All bytes, or false (the connection is unusable then).
  bool SendBuffer(std::span<const std::uint8_t> bytes);
  // The bytes read (up to the buffer's size), 0 when the peer closed, -1 on an error.
  std::int32_t ReceiveBuffer(std::span<std::uint8_t> buffer);
  // The errno of the last failed call; 0 when none failed.
  int LastError() const { return last_error_; }

 private:
  os::FileDescriptor fd_;
  int last_error_ = 0;
};

}  // namespace dbe
