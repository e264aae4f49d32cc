// The test server's side of one connection: reading request frames with bounded waits and
// writing reply frames, with the faults a test asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dbengine/core/base/crypto_context.h"
#include "dbengine/core/remote/frame_header.h"
#include "dbengine/core/remote/request_buffer.h"
#include "test_server.h"

namespace dbe {

class TDataEngine;

class TServerSocket {
 public:
  TServerSocket(TDataEngine& engine, int fd, const std::atomic<bool>& stop,
                std::chrono::steady_clock::time_point deadline)
      : engine_(engine), fd_(fd), stop_(stop), deadline_(deadline) {}

  // A whole request frame, unpacked (decrypted with the context when given); nullopt when the
  // peer closed, the server stops or the frame is not one of ours.
  std::optional<std::vector<std::uint8_t>> ReadFrame(TCryptoContext* encryption,
                                                     TFrameHeader& header);
  // Packs the reply payload with the code and sends it as the fault says; false when the
  // connection is to close.
  bool SendReply(std::uint16_t code, TRequestBuffer& reply, TCryptoContext* encryption,
                 TReplyFault fault);

 private:
  bool ReadExactly(std::span<std::uint8_t> buffer);
  bool SendAll(std::span<const std::uint8_t> bytes);

  TDataEngine& engine_;
  int fd_;
  const std::atomic<bool>& stop_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace dbe
