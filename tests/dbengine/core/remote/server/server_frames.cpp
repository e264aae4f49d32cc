/*
 * Carries whole frames over one connected socket for the test server. Reading waits in short
 * slices so that a stop flag or the deadline can end it, checks digest and length before the rest
 * of the frame is read, and returns the frame cut to header and payload. Writing packs the reply
 * in its own buffer and can spoil it on purpose, before or after packing, to give a client broken
 * replies.
 */
#include "server_frames.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/remote_frames.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

bool TServerSocket::ReadExactly(std::span<std::uint8_t> buffer) {
  std::size_t received = 0;
  while (received < buffer.size()) {
    // Tested before each wait of at most 50 ms, so a silent peer cannot hold the read much past a
    // stop or the deadline. The deadline is one fixed moment for the whole object, not restarted
    // per read.
    if (stop_ || std::chrono::steady_clock::now() > deadline_) return false;
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, 50);
    if (ready < 0 && errno != EINTR) return false;
    // A timeout or an interrupted poll goes back to the stop and deadline test.
    if (ready <= 0) continue;
    const ssize_t count = ::recv(fd_, buffer.data() + received, buffer.size() - received, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    received += static_cast<std::size_t>(count);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> TServerSocket::ReadFrame(TCryptoContext* encryption,
                                                                  TFrameHeader& header) {
  std::uint8_t head[kFrameEncryptedOffset];
  if (!ReadExactly(head)) return std::nullopt;
  TMD5Digest digest{};
  std::copy_n(head, digest.size(), digest.begin());
  if (!SameDigest(digest, engine_.SignatureDigest())) return std::nullopt;
  const std::int32_t length = ReadInt32LE(std::span<const std::uint8_t>(head + 16, 4));
  // The length is signed and comes from the peer, so both bounds must hold before it sizes the
  // vector.
  if (length < kFrameHeaderSize || length > kMaxFrameLength) return std::nullopt;
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(length));
  std::copy(std::begin(head), std::end(head), frame.begin());
  if (!ReadExactly(std::span(frame).subspan(kFrameEncryptedOffset))) return std::nullopt;
  try {
    header = UnpackFrame(engine_, frame, encryption);
  } catch (...) {
    return std::nullopt;
  }
  frame.resize(static_cast<std::size_t>(kFrameHeaderSize + header.PayloadLength));
  return frame;
}

bool TServerSocket::SendAll(std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
    // process.
    const ssize_t count = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

bool TServerSocket::SendReply(std::uint16_t code, TRequestBuffer& reply,
                              TCryptoContext* encryption, TReplyFault fault) {
  // Reports success, so the connection stays open and the client is left waiting.
  if (fault == TReplyFault::kSilent) return true;
  std::vector<std::uint8_t>& frame = reply.Bytes();
  const std::int32_t payload_length = reply.PayloadLength();
  if (fault == TReplyFault::kValuePastEnd && payload_length >= 4) {
    // The first value claims every byte of the frame and one more.
    WriteInt32LE(payload_length, std::span(frame).subspan(kFrameHeaderSize, 4));
  }
  const TFrameHeader header = PackFrame(engine_, frame, payload_length,
                                        {.Code = code, .Encryption = encryption});
  std::span<std::uint8_t> bytes =
      std::span(frame).first(static_cast<std::size_t>(header.FrameLength));
  // These faults change or cut the packed bytes, so packing cannot overwrite them: the digest sits
  // at offset 0, the length at 16.
  switch (fault) {
    case TReplyFault::kForeignDigest: {
      const TMD5Digest other = MD5DigestString("Another Engine");
      std::copy(other.begin(), other.end(), bytes.begin());
      break;
    }
    case TReplyFault::kHugeFrameLength:
      WriteInt32LE(0x7FFFFFF8, bytes.subspan(16, 4));
      break;
    case TReplyFault::kCloseMidReply:
      SendAll(bytes.first(bytes.size() / 2));
      return false;
    default:
      break;
  }
  return SendAll(bytes);
}

}  // namespace dbe
