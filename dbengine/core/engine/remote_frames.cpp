/*
 * Turns a payload into a frame ready to send and a received frame back into its payload, both
 * within the caller's buffer. Packing compresses, writes the header, pads with zeros and encrypts
 * last; unpacking runs the same steps backwards, so a change to the order on one side must be made
 * on the other. The header carries the payload length and compression byte that unpacking relies
 * on.
 */
#include "dbengine/core/engine/remote_frames.h"

#include <algorithm>
#include <span>

#include "dbengine/core/engine/data_engine.h"

namespace dbe {

TFrameHeader PackFrame(TDataEngine& engine, std::vector<std::uint8_t>& frame,
                       std::int32_t payload_length, const TFramePacking& packing) {
  const std::uint8_t level = EffectiveCompressionLevel(
      payload_length, packing.SessionCompression, packing.PeerVersion);
  if (level != 0) {
    const std::vector<std::uint8_t> compressed = engine.Compress(
        std::span(frame).subspan(kFrameHeaderSize, static_cast<std::size_t>(payload_length)),
        level);
    // From here on the length is the compressed one, so the frame length, the padding and the
    // header all describe the bytes really sent.
    payload_length = static_cast<std::int32_t>(compressed.size());
    if (frame.size() < static_cast<std::size_t>(kFrameHeaderSize + payload_length)) {
      frame.resize(static_cast<std::size_t>(kFrameHeaderSize + payload_length));
    }
    std::copy(compressed.begin(), compressed.end(), frame.begin() + kFrameHeaderSize);
  }
  TFrameHeader header;
  header.Digest = engine.SignatureDigest();
  header.FrameLength = FrameLengthFor(payload_length);
  header.Compression = CompressionByte(level, packing.SessionCompression);
  header.Code = packing.Code;
  header.PayloadLength = payload_length;
  // The buffer only grows. One left larger by an earlier use keeps its size, so the frame ends at
  // header.FrameLength and not at frame.size().
  if (frame.size() < static_cast<std::size_t>(header.FrameLength)) {
    frame.resize(static_cast<std::size_t>(header.FrameLength));
  }
  // Padding bytes are sent as zeros rather than whatever the buffer held before.
  std::fill(frame.begin() + kFrameHeaderSize + payload_length,
            frame.begin() + header.FrameLength, std::uint8_t{0});
  // The header has to be encoded before the encryption, because its bytes 20 to 26 lie in the
  // encrypted range.
  header.Encode(std::span(frame).first<kFrameHeaderSize>());
  if (packing.Encryption != nullptr) {
    // Frame length - 20 is 4 more than a multiple of 8: the last 4 bytes stay plain.
    engine.EncryptBuffer(*packing.Encryption,
                         std::span(frame).subspan(kFrameEncryptedOffset,
                                                  static_cast<std::size_t>(
                                                      header.FrameLength - kFrameEncryptedOffset)));
  }
  return header;
}

TFrameHeader UnpackFrame(TDataEngine& engine, std::vector<std::uint8_t>& frame,
                         TCryptoContext* encryption) {
  // Checked before anything is read: the subspan at byte 20 and the 27 header bytes below need a
  // frame at least that long.
  if (frame.size() < static_cast<std::size_t>(kFrameHeaderSize) ||
      frame.size() > static_cast<std::size_t>(kMaxFrameLength)) {
    engine.RaiseError(LEDRA_UNCOMPRESS);
  }
  if (encryption != nullptr) {
    engine.DecryptBuffer(*encryption, std::span(frame).subspan(kFrameEncryptedOffset));
  }
  // Readable only after decryption, since part of the header travels encrypted.
  TFrameHeader header = TFrameHeader::Decode(std::span(frame).first<kFrameHeaderSize>());
  const auto room = static_cast<std::int32_t>(frame.size()) - kFrameHeaderSize;
  // The length comes from the peer. In a 40-byte frame the room is 13, so a payload length of 14
  // or a negative one is refused.
  if (header.PayloadLength < 0 || header.PayloadLength > room) {
    engine.RaiseError(LEDRA_UNCOMPRESS);
  }
  const std::uint8_t level = CompressionLevelOfByte(header.Compression);
  if (level != 0) {
    std::vector<std::uint8_t> payload = engine.Decompress(
        std::span(frame).subspan(kFrameHeaderSize, static_cast<std::size_t>(header.PayloadLength)),
        static_cast<std::size_t>(kMaxFrameLength - kFrameHeaderSize));
    // The frame now ends with its payload, padding gone, while header.FrameLength keeps the
    // received length. An uncompressed frame keeps its padding.
    frame.resize(kFrameHeaderSize + payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + kFrameHeaderSize);
    header.PayloadLength = static_cast<std::int32_t>(payload.size());
  }
  return header;
}

}  // namespace dbe
