// The clip blob's binary form: golden bytes of the writer, and the reader on good, old,
// damaged and cut input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "capture/clip_blob_error.h"
#include "clip_blob_test_support.h"
#include "platform/classlib/exception.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture::testing {
using desktop::kCfLocale;
using desktop::kCfOemText;
using desktop::kCfText;
using desktop::kCfUnicodeText;

namespace {

// Checks the clip blob's binary writer and reader against bytes spelled out in hex. Good rows go
// both ways: chunks are appended, written and compared, then the same bytes are loaded into a
// second blob and written again. Damaged rows go through the reader, and the test looks at the
// error that comes out and at how many chunks stayed in the blob. Where one blob takes several
// inputs, the test depends on reset or the load clearing what was there before.
struct GoldenCase {
  const char* name;
  std::vector<KvClipFormatChunk> chunks;
  std::string hex;  // the whole binary blob
};

// A blob is a 16-byte header (start sentinel, version, hash, chunk count), the records and a
// 4-byte end sentinel, numbers low byte first. A record is a sentinel, the id, a one-byte external
// flag and the time, 13 bytes; a chunk that is not external adds a 4-byte length and its data. The
// first row is therefore 16 + 17 + 4 + 4 = 41 bytes.
std::vector<GoldenCase> GoldenCases(std::uint32_t custom_id) {
  return {
      {"one chunk: CF_TEXT abc and its NUL",
       {MakeChunk(kCfText, std::string("abc\0", 4))},
       "D2040000 CB000000 BB68912F 01000000"
       "| 8F050000 01000000 00 00000000 04000000 61626300"
       "| E1100000"},
      {"an external chunk: id, flag and time only",
       {MakeExternalChunk(kCfText, 5)},
       "D2040000 CB000000 79B8F899 01000000"
       "| 8F050000 01000000 01 05000000"
       "| E1100000"},
      {"a zero-length record writes its length and no data",
       {MakeChunk(custom_id, "", 7)},
       "D2040000 CB000000 D781E21A 01000000"
       "| 8F050000 02C00000 00 07000000 00000000"
       "| E1100000"},
      {"several chunks; the OEM copy of the text is left out",
       {MakeChunk(kCfText, std::string("hi\0", 3), 1),
        MakeChunk(kCfOemText, std::string("hi\0", 3), 9),
        MakeChunk(kCfUnicodeText, std::string("\x68\x00\xAC\x20\x00\x00", 6), 2),
        MakeChunk(kCfLocale, std::string("\x09\x04\x00\x00", 4), 3)},
       "D2040000 CB000000 F01CD26C 03000000"
       "| 8F050000 01000000 00 01000000 03000000 686900"
       "| 8F050000 0D000000 00 02000000 06000000 6800AC200000"
       "| 8F050000 10000000 00 03000000 04000000 09040000"
       "| E1100000"},
  };
}

TEST(ClipBlobCodec, GoldenBytesWriteAndReadBack) {
  sim::ClipboardFormatRegistrySim registry;
  KvClipBlob blob(registry);
  const std::uint32_t custom_id = registry.RegisterFormat("Custom Empty");
  // The third row spells this id as 02C00000 and its hash covers the id, so another number from
  // the registry would break the golden bytes without any change in the codec.
  ASSERT_EQ(custom_id, 0xC002u);
  for (GoldenCase& row : GoldenCases(custom_id)) {
    SCOPED_TRACE(row.name);
    // The rows share this blob; without the reset, the chunks and cached hash of the row before
    // would carry over.
    blob.reset();
    for (KvClipFormatChunk& chunk : row.chunks) blob.appendChunk(chunk);
    const std::vector<std::uint8_t> golden = HexBytes(row.hex);
    // The size is worked out apart from the write, so both must agree on external, empty and
    // left-out chunks. The last row gives 16 + 20 + 23 + 21 + 4 = 84.
    EXPECT_EQ(blob.calcSaveInternalClipboardDataAsBlobSizeInBytes(), golden.size());
    const std::vector<std::uint8_t> written = blob.saveInternalClipboardDataAsBinaryBlob();
    EXPECT_EQ(written, golden);

    KvClipBlob loaded(registry);
    ASSERT_TRUE(loaded.loadInternalClipboardDataFromBinaryBlob(golden));
    EXPECT_EQ(loaded.saveInternalClipboardDataAsBinaryBlob(), golden);
    EXPECT_EQ(loaded.getHash(), blob.getHash());
    EXPECT_EQ(loaded.getLastError(), "");
    // The header has no scan time, so a load adds it up from the records: 1 + 2 + 3 = 6 in the
    // last row, without the 9 of the left-out OEM chunk.
    std::uint32_t time_sum = 0;
    for (std::size_t i = 0; i < loaded.getChunkCount(); ++i) {
      const KvClipFormatChunk& chunk = loaded.getChunkAt(i);
      time_sum += chunk.getRetrievalTime();
      // A record holds neither position nor flags, so a loaded chunk has the defaults; with the
      // save flag off it would drop out of the next write.
      EXPECT_EQ(chunk.getPosition(), -1);
      EXPECT_TRUE(chunk.getSaveFlag());
      EXPECT_TRUE(chunk.getHashFlag());
    }
    EXPECT_EQ(loaded.getScanTime(), time_sum);
  }
}

// An external record stops after the time, so the sum is 16 + 13 + 4 = 33.
TEST(ClipBlobCodec, ExternalChunkGivesThe33BytesAndLoadsAsExternal) {
  BlobFixture f;
  f.blob.appendChunk(MakeExternalChunk(kCfText, 5));
  const std::vector<std::uint8_t> bytes = f.blob.saveInternalClipboardDataAsBinaryBlob();
  ASSERT_EQ(bytes.size(), 33u);
  KvClipBlob loaded(f.registry);
  ASSERT_TRUE(loaded.loadInternalClipboardDataFromBinaryBlob(bytes));
  ASSERT_EQ(loaded.getChunkCount(), 1u);
  EXPECT_TRUE(loaded.getChunkAt(0).isExternal());
  EXPECT_EQ(loaded.getChunkAt(0).getLength(), 0);
  EXPECT_EQ(loaded.getScanTime(), 5u);
}

// When no chunk is kept the result is zero bytes, not a header and end sentinel around a count of
// 0. The two chunks drop out by different routes: the blob's locale setting and the chunk's own
// save flag.
TEST(ClipBlobCodec, NothingKeptSerialisesToNothing) {
  BlobFixture f;
  f.blob.setSkipLocale(true);
  f.blob.appendChunk(MakeChunk(kCfLocale, "\x09\x04\x00\x00"));
  KvClipFormatChunk rejected = MakeChunk(kCfText, "x");
  rejected.setSaveFlag(false);
  f.blob.appendChunk(rejected);
  EXPECT_EQ(f.blob.calcSaveInternalClipboardDataAsBlobSizeInBytes(), 0u);
  EXPECT_TRUE(f.blob.saveInternalClipboardDataAsBinaryBlob().empty());
  EXPECT_EQ(f.blob.getHash(), 0u);
}

// The size must match exactly, so a buffer that is too large is refused as well. The blob takes 16
// + 17 + 3 + 4 = 40 bytes, and 39 and 41 are tried.
TEST(ClipBlobCodec, WriterRefusesABufferOfAnotherSize) {
  BlobFixture f;
  f.blob.appendChunk(MakeChunk(kCfText, "abc"));
  const std::size_t size = f.blob.calcSaveInternalClipboardDataAsBlobSizeInBytes();
  for (const std::size_t wrong : {size - 1, size + 1}) {
    std::vector<std::uint8_t> buffer(wrong, 0xEE);
    try {
      f.blob.saveInternalClipboardDataIntoBinaryBlobMemory(buffer);
      ADD_FAILURE() << "no error for a buffer of " << wrong;
    } catch (const classlib::Exception& error) {
      EXPECT_STREQ(
          error.what(),
          "In KvClipBlob::saveInternalClipboardDataIntoBinaryBlobMemory DISCREPENCY ERROR");
    }
  }
}

TEST(ClipBlobCodec, ReaderTakesTheStoredHashAndNewerVersions) {
  BlobFixture f;
  // Version 204 with a hash that does not match the chunk: both are taken as they are.
  const std::vector<std::uint8_t> bytes = HexBytes(
      "D2040000 CC000000 78563412 01000000 8F050000 01000000 00 00000000 01000000 41 E1100000");
  ASSERT_TRUE(f.blob.loadInternalClipboardDataFromBinaryBlob(bytes));
  // The stored bytes 78563412 read low byte first. After a load, getHash therefore tells what the
  // writer stored, not what the chunks would give.
  EXPECT_EQ(f.blob.getHash(), 0x12345678u);
  EXPECT_EQ(f.blob.getChunkAt(0).getData(), "A");
  EXPECT_TRUE(f.blob.loadInternalClipboardDataFromBinaryBlob({}));  // an empty blob
  EXPECT_EQ(f.blob.getChunkCount(), 0u);
}

// An old version makes the load return false instead of throwing, so a caller has to check the
// result as well as catch the errors.
TEST(ClipBlobCodec, OlderVersionGivesItsTextAndFalse) {
  BlobFixture f;
  f.blob.appendChunk(MakeChunk(kCfText, "stale"));
  const std::vector<std::uint8_t> bytes =
      HexBytes("D2040000 CA000000 00000000 00000000 E1100000");  // version 202
  EXPECT_FALSE(f.blob.loadInternalClipboardDataFromBinaryBlob(bytes));
  EXPECT_EQ(f.blob.getLastError(),
            "ERROR old incompatible clipblob version, can't read data from clipblob");
  EXPECT_EQ(f.blob.getChunkCount(), 0u);  // the load reset the blob first
}

// A sentinel mismatch throws ClipBlobError and leaves its text in getLastError; a length or total
// that does not fit the bytes throws classlib::Exception.
enum class Failure { kSentinel, kDiscrepancy };

struct DamagedCase {
  const char* name;
  std::string hex;
  Failure failure;
  // Records read in full before the damage stay, so a caller that catches the error holds a
  // partial blob.
  std::size_t chunks_kept;
};

TEST(ClipBlobCodec, DamagedBlobsGiveTheirErrorsAndKeepTheChunksReadBefore) {
  const std::string good_chunk = "8F050000 01000000 00 00000000 01000000 41";
  // The count is signed: FFFFFF7F is 2147483647 and reading goes on until the bytes disagree,
  // while FFFFFFFF is -1, so no record is read and 8F050000 stands where the end sentinel should
  // be. With too high a count, the error depends on what follows the last good record: the end
  // sentinel fails as a record sentinel, no bytes at all as a discrepancy. The zero hashes do no
  // harm, as the reader does not check them.
  const DamagedCase cases[] = {
      {"wrong start sentinel", "D3040000 CB000000 00000000 00000000 E1100000",
       Failure::kSentinel, 0},
      {"wrong end sentinel", "D2040000 CB000000 00000000 01000000" + good_chunk + "E2100000",
       Failure::kSentinel, 1},
      {"wrong second chunk sentinel",
       "D2040000 CB000000 00000000 02000000" + good_chunk + "8F060000 01000000 00 00000000",
       Failure::kSentinel, 1},
      {"too short for the start sentinel", "D204", Failure::kDiscrepancy, 0},
      {"cut inside the header", "D2040000 CB000000 0000", Failure::kDiscrepancy, 0},
      {"count beyond the records meets the end sentinel",
       "D2040000 CB000000 00000000 FFFFFF7F" + good_chunk + "E1100000", Failure::kSentinel, 1},
      {"count beyond the records meets the end of the bytes",
       "D2040000 CB000000 00000000 02000000" + good_chunk, Failure::kDiscrepancy, 1},
      {"length beyond the bytes",
       "D2040000 CB000000 00000000 01000000 8F050000 01000000 00 00000000 FFFFFF00 41 E1100000",
       Failure::kDiscrepancy, 0},
      {"length above the signed range",
       "D2040000 CB000000 00000000 01000000 8F050000 01000000 00 00000000 FFFFFFFF 41 E1100000",
       Failure::kDiscrepancy, 0},
      {"bytes after the end sentinel",
       "D2040000 CB000000 00000000 01000000" + good_chunk + "E1100000 00", Failure::kDiscrepancy,
       1},
      {"negative count reads no records", "D2040000 CB000000 00000000 FFFFFFFF" + good_chunk,
       Failure::kSentinel, 0},
  };
  for (const DamagedCase& row : cases) {
    SCOPED_TRACE(row.name);
    BlobFixture f;
    const std::vector<std::uint8_t> bytes = HexBytes(row.hex);
    if (row.failure == Failure::kSentinel) {
      try {
        f.blob.loadInternalClipboardDataFromBinaryBlob(bytes);
        ADD_FAILURE() << "no error";
      } catch (const ClipBlobError& error) {
        EXPECT_STREQ(error.what(), "ERROR did not find expected sentinel value");
      }
      EXPECT_EQ(f.blob.getLastError(), "ERROR did not find expected sentinel value");
    } else {
      try {
        f.blob.loadInternalClipboardDataFromBinaryBlob(bytes);
        ADD_FAILURE() << "no error";
      } catch (const classlib::Exception& error) {
        EXPECT_STREQ(error.what(),
                     "In KvClipBlob::loadInternalClipboardDataFromBinaryBlob DISCREPENCY ERROR");
      }
    }
    EXPECT_EQ(f.blob.getChunkCount(), row.chunks_kept);
  }
}

}  // namespace
}  // namespace capture::testing
