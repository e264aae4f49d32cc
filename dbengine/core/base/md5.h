// MD5 digests: the signature digest of every file header, backup and stream, password digests
// and record hashes. Contexts are plain values local to one digest.
#pragma once

#include <nettle/md5.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace dbe {

// The four state words written little-endian.
using TMD5Digest = std::array<std::uint8_t, 16>;

struct TMD5Context {
  md5_ctx State;
};

void MD5Init(TMD5Context& context);
void MD5Update(TMD5Context& context, std::span<const std::uint8_t> data);
// Returns the digest and zero-fills the context.
TMD5Digest MD5Final(TMD5Context& context);

TMD5Digest MD5DigestBuffer(std::span<const std::uint8_t> data);
// The digest of the text's characters, without a terminator.
TMD5Digest MD5DigestString(std::string_view text);

bool SameDigest(const TMD5Digest& left, const TMD5Digest& right);

}  // namespace dbe
