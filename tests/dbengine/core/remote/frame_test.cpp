// The frame header, the compression byte rules and packing with compression and encryption.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/engine/remote_frames.h"
#include "dbengine/core/remote/frame_header.h"
#include "dbengine/core/remote/request_buffer.h"
#include "dbengine/core/remote/request_codes.h"

namespace dbe {
namespace {

// Checks how a request becomes a frame and comes back: the header's bytes, the choice of
// compression, the names of request codes, and PackFrame against UnpackFrame. Pack puts a payload
// into a TRequestBuffer, which adds a 4-byte length in front, and PackFrame then fills in the
// header, compresses and encrypts. The tests rely on a header of 27 bytes: digest at 0, frame
// length at 16, compression byte at 20, code at 21 and payload length at 23. Moving a field breaks
// the fixed offsets used further down.
TEST(FrameHeaderTest, EncodesItsFieldsLittleEndianAtTheirOffsets) {
  TFrameHeader header;
  header.Digest = MD5DigestString("QVN Engine");
  // The bytes within each number differ from one another, so a wrong byte order or offset cannot
  // pass unseen.
  header.FrameLength = 0x01020304;
  header.Compression = 61;
  header.Code = 0x0A0B;
  header.PayloadLength = 0x11223344;
  std::array<std::uint8_t, kFrameHeaderSize> bytes{};
  header.Encode(bytes);
  EXPECT_TRUE(std::equal(header.Digest.begin(), header.Digest.end(), bytes.begin()));
  const std::vector<std::uint8_t> tail(bytes.begin() + 16, bytes.end());
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01, 61, 0x0B, 0x0A, 0x44, 0x33,
                                             0x22, 0x11}));
  const TFrameHeader decoded = TFrameHeader::Decode(bytes);
  EXPECT_EQ(decoded.FrameLength, header.FrameLength);
  EXPECT_EQ(decoded.Compression, 61);
  EXPECT_EQ(decoded.Code, 0x0A0B);
  EXPECT_EQ(decoded.PayloadLength, header.PayloadLength);
}

// Walks through the steps for a session level of 6: 10 and 16 bytes give level 0, 500 and 1024
// give 1, and 2000 gives the full 6. The sizes 16 and 1024 still belong to the lower step. A
// server of version 41000 gets the session's level even for 10 bytes.
TEST(FrameHeaderTest, CompressionByteFollowsThePayloadSizeForNewServers) {
  struct Case {
    const char* name;
    std::int32_t payload;
    std::uint8_t session_level;
    std::int64_t server_version;
    std::uint8_t level;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {"10 bytes", 10, 6, 43000, 0, 60},
      {"500 bytes", 500, 6, 43000, 1, 61},
      {"2000 bytes", 2000, 6, 43000, 6, 6},
      {"16 bytes", 16, 6, 43000, 0, 60},
      {"1024 bytes", 1024, 6, 43000, 1, 61},
      {"old server", 10, 6, 41000, 6, 6},
      {"no compression", 2000, 0, 43000, 0, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::uint8_t level =
        EffectiveCompressionLevel(row.payload, row.session_level, row.server_version);
    EXPECT_EQ(level, row.level);
    // The byte is the level itself where that equals the session's, and otherwise 60 plus the
    // level: level 1 in a session of 6 gives 61, level 0 in a session of 0 gives 0.
    EXPECT_EQ(CompressionByte(level, row.session_level), row.byte);
  }
  EXPECT_EQ(CompressionLevelOfByte(61), 1);
  EXPECT_EQ(CompressionLevelOfByte(60), 0);
  EXPECT_EQ(CompressionLevelOfByte(6), 6);
}

TEST(RequestCodesTest, NamesEveryCodeAndNothingElse) {
  EXPECT_EQ(TDataEngine::GetRequestName(REQUEST_CONNECTPARAMS), "REQUEST_CONNECTPARAMS");
  EXPECT_EQ(TDataEngine::GetRequestName(1251), "REQUEST_PROCEDURE");
  EXPECT_EQ(TDataEngine::GetRequestName(1360), "REQUEST_DELETERECORDBLOCK");
  EXPECT_EQ(TDataEngine::GetRequestName(2), "");
  EXPECT_EQ(TDataEngine::GetRequestName(65535), "");
  std::int32_t named = 0;
  // The counter is wider than the code: a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (std::int32_t code = 0; code <= 0xFFFF; ++code) {
    if (!TDataEngine::GetRequestName(static_cast<std::uint16_t>(code)).empty()) ++named;
  }
  // This total has to change with every named code that is added or removed.
  EXPECT_EQ(named, 153);
}

class FramePackingTest : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> payload, std::uint8_t level,
                                 TCryptoContext* encryption, TFrameHeader& header) {
    TRequestBuffer request;
    request.Begin();
    request.WriteData(payload);
    header = PackFrame(engine_, request.Bytes(), request.PayloadLength(),
                       {.Code = REQUEST_TABLEEXISTS,
                        .SessionCompression = level,
                        .PeerVersion = 43000,
                        .Encryption = encryption});
    // The frame is copied out, cut to FrameLength, because the request buffer ends with this call.
    return {request.Bytes().begin(), request.Bytes().begin() + header.FrameLength};
  }

  TEngineInstance instance_;
  TDataEngine& engine_ = instance_.DataEngine();
};

TEST_F(FramePackingTest, AFiveBytePayloadMakesA32ByteFrameWhoseLastFourBytesStayPlain) {
  // A 5-byte payload: the value's 4-byte length and one byte.
  const std::uint8_t one[] = {0x5A};
  TCryptoContext key = engine_.CryptoInit(MD5DigestString("tambourelix"));
  TFrameHeader plain_header;
  TFrameHeader sealed_header;
  const std::vector<std::uint8_t> plain = Pack(one, 0, nullptr, plain_header);
  const std::vector<std::uint8_t> sealed = Pack(one, 0, &key, sealed_header);
  // 27 header bytes and 5 payload bytes make 32.
  ASSERT_EQ(plain.size(), 32u);
  ASSERT_EQ(sealed.size(), 32u);
  EXPECT_EQ(plain_header.PayloadLength, 5);
  // The digest and the frame length, bytes 0 to 19, stay readable. Of the 12 bytes after them the
  // first 8 are encrypted, and the last 4 do not fill another 8 and stay as they are.
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 20, sealed.begin()));
  EXPECT_FALSE(std::equal(plain.begin() + 20, plain.begin() + 28, sealed.begin() + 20));
  EXPECT_TRUE(std::equal(plain.begin() + 28, plain.end(), sealed.begin() + 28));

  std::vector<std::uint8_t> received = sealed;
  const TFrameHeader unpacked = UnpackFrame(engine_, received, &key);
  EXPECT_EQ(unpacked.Code, REQUEST_TABLEEXISTS);
  EXPECT_EQ(unpacked.PayloadLength, 5);
  EXPECT_EQ(received[31], 0x5A);
}

TEST_F(FramePackingTest, CompressedPayloadsComeBackWhole) {
  const std::vector<std::uint8_t> text(500, 'q');
  TFrameHeader header;
  std::vector<std::uint8_t> frame = Pack(text, 6, nullptr, header);
  // 500 bytes and their 4-byte length make 504, which falls in the step for level 1, so the byte
  // is 61 although the session asks for 6.
  EXPECT_EQ(header.Compression, 61);
  EXPECT_LT(header.PayloadLength, 504);
  const TFrameHeader unpacked = UnpackFrame(engine_, frame, nullptr);
  EXPECT_EQ(unpacked.PayloadLength, 504);
  // Unpacking has brought the frame back to its full size, so everything after the header and the
  // 4 length bytes must be the text.
  EXPECT_TRUE(std::all_of(frame.begin() + kFrameHeaderSize + 4, frame.end(),
                          [](std::uint8_t byte) { return byte == 'q'; }));

  const std::vector<std::uint8_t> small(6, 'x');
  std::vector<std::uint8_t> uncompressed = Pack(small, 6, nullptr, header);
  // 6 and 4 make 10 bytes, too few to compress: level 0, written as 60.
  EXPECT_EQ(header.Compression, 60);
  EXPECT_EQ(UnpackFrame(engine_, uncompressed, nullptr).PayloadLength, 10);
}

TEST_F(FramePackingTest, APayloadLengthPastTheFrameIsDamage) {
  const std::uint8_t one[] = {1};
  TFrameHeader header;
  std::vector<std::uint8_t> frame = Pack(one, 0, nullptr, header);
  // Byte 23 is the lowest of the little-endian payload length, so the length goes from 5 to 200.
  frame[23] = 200;  // payload length 200 in a 32-byte frame
  try {
    UnpackFrame(engine_, frame, nullptr);
    FAIL() << "unpacked";
  } catch (const ELEDRAEngineError& error) {
    // The code is the one for uncompressing, even though this frame was packed without
    // compression.
    EXPECT_EQ(error.ErrorCode(), LEDRA_UNCOMPRESS);
  }
}

}  // namespace
}  // namespace dbe
