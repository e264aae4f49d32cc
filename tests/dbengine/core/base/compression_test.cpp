/*
 * Checks the compression wrapper against zlib itself and through round trips, then feeds it
 * damaged, oversized and dictionary-dependent streams. The helpers build repeatable inputs, a
 * reference stream and the text of a decompression error, so failure cases compare plain strings.
 * The limit passed to decompression is the thread through the tests: it must cover the real size,
 * may exceed it, and stops a stream that inflates past it.
 */
#include "dbengine/core/base/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/classlib/exception.h"

namespace compression_test {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Deterministic bytes that deflate cannot shrink.
Bytes Noise(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 0x12345678;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat quickly; the lowest
    // one simply alternates.
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>("clipboard "[i % 10]);
  return bytes;
}

// zlib's own one-shot compressor with the same parameters, as the reference stream.
Bytes Reference(const Bytes& input, int level) {
  // compressBound gives the worst-case size; compress2 then overwrites size with the real length,
  // which the resize below needs.
  uLongf size = compressBound(input.size());
  Bytes output(size);
  EXPECT_EQ(compress2(output.data(), &size, input.data(), input.size(), level), Z_OK);
  output.resize(size);
  return output;
}

// Returns the exception's text, or "no error" when the stream inflates, so one string comparison
// covers both outcomes.
std::string DecompressError(const Bytes& input, std::size_t limit) {
  try {
    dbe::DecompressBuffer(input, limit);
  } catch (const classlib::Exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(Compression, RoundTripsEmptySmallAndLargeBuffers) {
  struct Case {
    const char* name;
    Bytes data;
    int level;
  } cases[] = {
      {"empty", {}, 6},
      {"one byte", Text("x"), 6},
      {"small text, stored", Text("Quillvane keeps every clip"), 0},
      {"small text, fastest", Text("Quillvane keeps every clip"), 1},
      {"small text, best", Text("Quillvane keeps every clip"), 9},
      {"large pattern beyond several inflate steps", Pattern(1'000'000), 6},
      {"incompressible", Noise(300'000), 9},
      {"incompressible, stored", Noise(200'000), 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const Bytes packed = dbe::CompressBuffer(row.data, row.level);
    // Byte-for-byte equality, not just a successful round trip: the wrapper must produce the same
    // stream as zlib's one-shot call at that level.
    EXPECT_EQ(packed, Reference(row.data, row.level));
    EXPECT_EQ(dbe::DecompressBuffer(packed, row.data.size()), row.data);
  }
}

TEST(Compression, AnEmptyBufferGivesAShortValidStream) {
  const Bytes packed = dbe::CompressBuffer({}, 6);
  ASSERT_GE(packed.size(), 6u);  // header, an empty final block, Adler-32
  EXPECT_LE(packed.size(), 16u);
  EXPECT_EQ(packed[0], 0x78);
  EXPECT_TRUE(dbe::DecompressBuffer(packed, 0).empty());
}

TEST(Compression, DamagedStreamsRaiseTheDecompressionError) {
  const Bytes data = Pattern(5000);
  const Bytes packed = dbe::CompressBuffer(data, 6);

  // Half a stream ends before its final block, so inflate runs out of input.
  Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_EQ(DecompressError(truncated, data.size()), "Decompression error: buffer error");

  Bytes checksum = packed;
  // The last byte belongs to the Adler-32 checksum, so the data inflates in full and only the
  // final check fails.
  checksum.back() ^= 0x01;
  EXPECT_EQ(DecompressError(checksum, data.size()), "Decompression error: data error");

  Bytes header = packed;
  // The low four bits of the first byte name the method and must be 8 for deflate, so zero is
  // rejected at once.
  header[0] = 0x00;
  EXPECT_EQ(DecompressError(header, data.size()), "Decompression error: data error");

  EXPECT_EQ(DecompressError({}, 100), "Decompression error: buffer error");
}

TEST(Compression, AStreamNeedingADictionaryFails) {
  // Header with the preset-dictionary flag and a dictionary id: never finishes without one.
  const Bytes needs_dictionary = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  // The header 0x78BB is 30907, or 31 * 997, so it passes the header check and inflate gets as far
  // as asking for the dictionary.
  EXPECT_EQ(DecompressError(needs_dictionary, 100), "Decompression error: need dictionary");
}

TEST(Compression, InflatingBeyondTheStoredSizeIsAnError) {
  const Bytes data = Pattern(200'000);
  const Bytes packed = dbe::CompressBuffer(data, 9);
  EXPECT_EQ(dbe::DecompressBuffer(packed, data.size()), data);
  // The limit is an upper bound, so the result keeps its real size.
  EXPECT_EQ(dbe::DecompressBuffer(packed, data.size() + 70'000), data);
  EXPECT_EQ(DecompressError(packed, data.size() - 1), "Decompression error: buffer error");
  EXPECT_EQ(DecompressError(packed, 0), "Decompression error: buffer error");

  // Twenty million zeros pack into under 30,000 bytes, so only the limit, not the input size,
  // bounds the output.
  const Bytes bomb = dbe::CompressBuffer(Bytes(20'000'000, 0), 9);
  EXPECT_LT(bomb.size(), 30'000u);
  EXPECT_EQ(DecompressError(bomb, 65536), "Decompression error: buffer error");
}

TEST(Compression, AnInvalidLevelRaisesTheCompressionError) {
  try {
    // zlib's levels end at 9, so 10 is refused before any data is compressed.
    dbe::CompressBuffer(Text("abc"), 10);
    ADD_FAILURE() << "level 10 accepted";
  } catch (const classlib::Exception& error) {
    EXPECT_STREQ(error.what(), "Compression error: stream error");
  }
}

}  // namespace compression_test
