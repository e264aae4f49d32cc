// Packing and unpacking of remote message frames through the engine's compression and
// encryption hooks. The session's client and any peer speaking the protocol (the tests' server)
// use the same two steps.
#pragma once

#include <cstdint>
#include <vector>

#include "dbengine/core/base/crypto_context.h"
#include "dbengine/core/remote/frame_header.h"

namespace dbe {

class TDataEngine;

struct TFramePacking {
  std::uint16_t Code = 0;
  std::uint8_t SessionCompression = 0;  // the sender's level 0-9
  std::int64_t PeerVersion = kClientEngineVersion;
  TCryptoContext* Encryption = nullptr;  // nullptr: the frame goes unencrypted
};

// frame holds the payload from byte 27 to 27 + payload_length. The payload is compressed as the
// level rules say, the header written, the frame padded to its length (a multiple of 8) and,
// with an encryption context, encrypted from byte 20: the last 4 bytes stay plain. Returns the
// header; frame.size() is at least the frame length afterwards.
TFrameHeader PackFrame(TDataEngine& engine, std::vector<std::uint8_t>& frame,
                       std::int32_t payload_length, const TFramePacking& packing);

// frame holds a whole received frame (its size is the header's frame length, already checked
// against kFrameHeaderSize and kMaxFrameLength). Decrypts it with the context when given,
// checks the payload length against the frame and decompresses the payload in place. Returns
// the header with the payload length after decompression; the payload ends at 27 + that.
// A damaged frame raises 15002.
TFrameHeader UnpackFrame(TDataEngine& engine, std::vector<std::uint8_t>& frame,
                         TCryptoContext* encryption);

}  // namespace dbe
