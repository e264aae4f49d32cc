/*
 * Checks MD5 digests against known values and the ways of computing them against each other. The
 * one-call functions take a string or a byte span; the streamed form needs MD5Init, then any
 * number of MD5Update calls, then MD5Final, which returns the digest and wipes the context. The
 * table of known digests serves both the one-call and the piecewise test, and Hex and Bytes
 * convert between its text and the byte types.
 */
#include "dbengine/core/base/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace md5_test {

// Writes two lower-case digits for each byte, keeping a leading zero (0x0c gives "0c"), so that
// the text lines up with the table. The buffer of three holds the two digits and the terminator.
std::string Hex(const dbe::TMD5Digest& digest) {
  std::string text;
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// The span only views the string's memory, so the string must outlive it. A temporary, as in
// Bytes("abc"), lasts until the end of the full expression, which covers the call it is passed to.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct DigestCase {
  std::string input;
  const char* digest;
};

// The RFC 1321 suite, then inputs around the padding boundaries (55 bytes still fit the length
// in the last block, 56 do not; 63 and 64 end at a block edge).
const DigestCase kCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(57, 'a'), "652b906d60af96844ebd21b674f35e93"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
};

TEST(MD5, DigestsMatchTheReferenceSuite) {
  for (const auto& row : kCases) {
    SCOPED_TRACE(testing::Message() << row.input.size() << " bytes");
    EXPECT_EQ(Hex(dbe::MD5DigestString(row.input)), row.digest);
    EXPECT_EQ(Hex(dbe::MD5DigestBuffer(Bytes(row.input))), row.digest);
  }
}

TEST(MD5, PiecewiseUpdatesEqualOneUpdate) {
  for (const auto& row : kCases) {
    SCOPED_TRACE(testing::Message() << row.input.size() << " bytes");
    for (std::size_t split : {std::size_t{1}, std::size_t{7}, std::size_t{55}, std::size_t{64}}) {
      // first() and subspan() require a split no greater than the size. A split equal to the size
      // is kept and makes the second update an empty one.
      if (split > row.input.size()) continue;
      dbe::TMD5Context context;
      dbe::MD5Init(context);
      // Splits of 1, 7 and 55 leave a part of a 64-byte block waiting in the context, while 64
      // ends exactly on a block edge.
      dbe::MD5Update(context, Bytes(row.input).first(split));
      dbe::MD5Update(context, Bytes(row.input).subspan(split));
      EXPECT_EQ(Hex(dbe::MD5Final(context)), row.digest);
    }
  }
}

TEST(MD5, WholeBufferDigestEqualsTheStreamedOneAtEveryLength) {
  // Every place the padding can fall: one block or two for the end, after up to three whole.
  std::string input;
  for (std::size_t length = 0; length <= 3 * 64 + 1; ++length) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    dbe::TMD5Context context;
    dbe::MD5Init(context);
    dbe::MD5Update(context, Bytes(input));
    EXPECT_EQ(Hex(dbe::MD5DigestBuffer(Bytes(input))), Hex(dbe::MD5Final(context)));
    // Appending after the check keeps the input exactly length bytes long in each round. The
    // characters run from '0' to 'z' (48 + 74 = 122) and then repeat, so neighbouring blocks
    // differ in content.
    input += static_cast<char>('0' + length % 75);
  }
}

TEST(MD5, FinalZeroFillsTheContext) {
  dbe::TMD5Context context;
  dbe::MD5Init(context);
  dbe::MD5Update(context, Bytes("abc"));
  dbe::MD5Final(context);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&context);
  // Goes over the whole object representation, so any padding between members has to be zero too.
  for (std::size_t i = 0; i < sizeof context; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(MD5, SameDigestComparesAllSixteenBytes) {
  const dbe::TMD5Digest digest = dbe::MD5DigestString("abc");
  dbe::TMD5Digest other = digest;
  EXPECT_TRUE(dbe::SameDigest(digest, other));
  other[15] ^= 1;
  EXPECT_FALSE(dbe::SameDigest(digest, other));
  // Restoring the digest leaves a single changed bit for the next check: first the lowest bit of
  // the last byte, now the highest bit of the first.
  other = digest;
  other[0] ^= 0x80;
  EXPECT_FALSE(dbe::SameDigest(digest, other));
}

}  // namespace md5_test
