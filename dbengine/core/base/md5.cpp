#include "dbengine/core/base/md5.h"

#include <array>
#include <cstring>

namespace dbe {

void MD5Init(TMD5Context& context) { md5_init(&context.State); }

void MD5Update(TMD5Context& context, std::span<const std::uint8_t> data) {
  md5_update(&context.State, data.size(), data.data());
}

TMD5Digest MD5Final(TMD5Context& context) {
  TMD5Digest digest;
  md5_digest(&context.State, digest.size(), digest.data());
  std::memset(&context, 0, sizeof context);
  return digest;
}

TMD5Digest MD5DigestBuffer(std::span<const std::uint8_t> data) {
  // The whole message is at hand (a record hash per row written): its whole blocks go straight
  // to the compression and the padded end is laid out here, in one block or two, without the
  // streaming context's staging copies and its wipe.
  constexpr std::size_t kBlock = MD5_BLOCK_SIZE;
  constexpr std::size_t kLengthBytes = 8;  // the message's length in bits, little-endian
  std::array<std::uint32_t, 4> state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
  const std::size_t whole = data.size() / kBlock * kBlock;
  for (std::size_t at = 0; at < whole; at += kBlock) {
    nettle_md5_compress(state.data(), data.data() + at);
  }
  std::array<std::uint8_t, 2 * kBlock> tail{};
  const std::size_t rest = data.size() - whole;
  if (rest > 0) std::memcpy(tail.data(), data.data() + whole, rest);
  tail[rest] = 0x80;
  const std::size_t tail_size = rest + 1 + kLengthBytes <= kBlock ? kBlock : 2 * kBlock;
  const std::uint64_t bits = std::uint64_t{data.size()} * 8;
  for (std::size_t i = 0; i < kLengthBytes; ++i) {
    tail[tail_size - kLengthBytes + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  for (std::size_t at = 0; at < tail_size; at += kBlock) {
    nettle_md5_compress(state.data(), tail.data() + at);
  }
  TMD5Digest digest;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
  }
  return digest;
}

TMD5Digest MD5DigestString(std::string_view text) {
  return MD5DigestBuffer(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool SameDigest(const TMD5Digest& left, const TMD5Digest& right) { return left == right; }

}  // namespace dbe
