// The blob hash: the CRC-32 of the kept chunks' id bytes and data, its short mode and cache.
#include <gtest/gtest.h>

#include <string>

#include "capture/clip_blob.h"
#include "capture/fast_crc.h"
#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture::testing {
using desktop::kCfLocale;
using desktop::kCfText;
using desktop::kCfUnicodeText;

namespace {

// Pins down which bytes go into the blob hash by building the same byte string by hand and running
// it through the same CRC routine. The routine itself is first checked against a known value, so
// the later comparisons rest on it. The remaining tests cover the 80-byte short mode, the cached
// value that getHash returns, and the signed form of the hash.
std::uint32_t Crc(const std::string& bytes) { return UpdateFastCrc(0, bytes.data(), bytes.size()); }

TEST(FastCrc, IsTheStandardCrc32AndChains) {
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  // The result of one call is the start value of the next, so a hash can be built piece by piece
  // without joining the data.
  EXPECT_EQ(UpdateFastCrc(UpdateFastCrc(0, "1234", 4), "56789", 5), 0xCBF43926u);
  EXPECT_EQ(Crc(""), 0u);
}

TEST(ClipBlobHash, IsTheCrcOfIdBytesThenData) {
  const std::string abc("abc\0", 4);
  struct Case {
    const char* name;
    std::vector<KvClipFormatChunk> chunks;
    // Ids count as four bytes, low byte first. The lengths are given because the strings hold
    // NULs.
    std::string hashed_bytes;
  };
  KvClipFormatChunk no_hash = MakeChunk(kCfUnicodeText, std::string("x\0", 2));
  // The hash flag takes out the data but leaves the id; the save flag below takes out both.
  no_hash.setHashFlag(false);
  KvClipFormatChunk rejected = MakeChunk(kCfLocale, "1234");
  rejected.setSaveFlag(false);
  const Case cases[] = {
      {"CF_TEXT abc and NUL", {MakeChunk(kCfText, abc)}, std::string("\x01\0\0\0", 4) + abc},
      {"external chunk gives its id only", {MakeExternalChunk(kCfText)},
       std::string("\x01\0\0\0", 4)},
      {"no-hash chunk gives its id only", {MakeChunk(kCfText, "q"), no_hash},
       std::string("\x01\0\0\0q\x0D\0\0\0", 9)},
      {"rejected chunk gives nothing", {MakeChunk(kCfText, "q"), rejected},
       std::string("\x01\0\0\0q", 5)},
      {"registered id in four bytes", {MakeChunk(0xC123, "z")}, std::string("\x23\xC1\0\0z", 5)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    BlobFixture f;
    for (const KvClipFormatChunk& chunk : row.chunks) f.blob.appendChunk(chunk);
    EXPECT_EQ(f.blob.getHash(), Crc(row.hashed_bytes));
  }
  BlobFixture empty;
  EXPECT_EQ(empty.blob.getHash(), 0u);
}

TEST(ClipBlobHash, ShortModeHashesAtMost80BytesAChunk) {
  const std::string head(80, 'x');
  BlobFixture a, b;
  for (BlobFixture* f : {&a, &b}) f->blob.setShortHash(true);
  a.blob.appendChunk(MakeChunk(kCfText, head + "tail one"));
  b.blob.appendChunk(MakeChunk(kCfText, head + "another tail"));
  EXPECT_EQ(a.blob.getHash(), b.blob.getHash());
  // The CRC covers 84 bytes, the id and the first 80 of data; the differing tails lie beyond that.
  EXPECT_EQ(a.blob.getHash(), Crc(std::string("\x01\0\0\0", 4) + head));
  a.blob.setShortHash(false);
  // Calls computeHash because getHash would still return the cached short hash.
  EXPECT_NE(a.blob.computeHash(), b.blob.getHash());
}

TEST(ClipBlobHash, CacheHoldsUntilResetOrLoad) {
  BlobFixture f;
  f.blob.appendChunk(MakeChunk(kCfText, "one"));
  const std::uint32_t first = f.blob.getHash();
  f.blob.appendChunk(MakeChunk(kCfLocale, "1234"));
  EXPECT_EQ(f.blob.getHash(), first);  // computed once the list is final
  EXPECT_NE(f.blob.computeHash(), first);
  f.blob.reset();
  EXPECT_EQ(f.blob.getHash(), 0u);
}

TEST(ClipBlobHash, ClipRowKeepsTheSignedForm) {
  BlobFixture f;
  f.blob.appendChunk(MakeChunk(kCfText, std::string("abc\0", 4)));
  ASSERT_EQ(f.blob.getHash(), 0x2F9168BBu);
  EXPECT_EQ(StoredHashValue(f.blob.getHash()), 0x2F9168BB);
  // From 0x80000000 up the value wraps to negative: 3421780262 - 4294967296 = -873187034. The cast
  // back loses nothing.
  EXPECT_EQ(StoredHashValue(0xCBF43926u), -873187034);
  EXPECT_EQ(static_cast<std::uint32_t>(StoredHashValue(0xCBF43926u)), 0xCBF43926u);
}

}  // namespace
}  // namespace capture::testing
