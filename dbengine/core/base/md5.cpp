#include "dbengine/core/base/md5.h"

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
  TMD5Context context;
  MD5Init(context);
  MD5Update(context, data);
  return MD5Final(context);
}

TMD5Digest MD5DigestString(std::string_view text) {
  return MD5DigestBuffer(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool SameDigest(const TMD5Digest& left, const TMD5Digest& right) { return left == right; }

}  // namespace dbe
