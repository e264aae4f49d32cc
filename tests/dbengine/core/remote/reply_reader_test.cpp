// Every read of a reply stays inside the frame and its destination.
#include <gtest/gtest.h>

#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/remote/reply_reader.h"
#include "dbengine/core/remote/request_buffer.h"

namespace dbe {
namespace {

class ReplyReaderTest : public ::testing::Test {
 protected:
  // A frame whose payload is the given bytes.
  static std::vector<std::uint8_t> Frame(std::vector<std::uint8_t> payload) {
    // The header stays zero because the reader is handed a frame that is already unpacked and
    // starts behind it.
    std::vector<std::uint8_t> frame(kFrameHeaderSize, 0);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
  }
  // Gives 0 when the action raises nothing, so a missing error fails the comparison. Exceptions of
  // another type pass through and fail the test.
  TErrorCode CodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const ELEDRAEngineError& error) {
      return error.ErrorCode();
    }
    return 0;
  }

  TEngineInstance instance_;
  // Initialised from instance_, so it has to be declared after it.
  TDataEngine& engine_ = instance_.DataEngine();
};

// Values carry no names, so they must be read in the order they were written. Zero bytes left at
// the end shows that each read took exactly what its write produced.
TEST_F(ReplyReaderTest, ReadsWhatTheRequestBufferWrote) {
  TRequestBuffer buffer;
  buffer.Begin();
  buffer.WriteValue(std::int32_t{-7});
  buffer.WriteString("Clips");
  buffer.WriteValue(true);
  buffer.WriteValue(2.5);
  TReplyReader reader(engine_, buffer.Bytes(), kFrameHeaderSize + buffer.PayloadLength());
  EXPECT_EQ(reader.ReadValue<std::int32_t>(), -7);
  EXPECT_EQ(reader.ReadString(), "Clips");
  EXPECT_TRUE(reader.ReadValue<bool>());
  EXPECT_EQ(reader.ReadValue<double>(), 2.5);
  EXPECT_EQ(reader.BytesLeft(), 0);
}

TEST_F(ReplyReaderTest, DamagedValuesGiveTheUncompressError) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> payload;
    std::function<void(TReplyReader&)> read;
  };
  // A value is a four-byte length, low byte first, and then its bytes. {9, 0, 0, 0, 1, 2, 3}
  // announces nine bytes but holds three, and four 0xFF bytes give -1. The huge length is
  // 2147483640, which would overflow 32 bits if a check added it to a position of 8 or more.
  const Case cases[] = {
      {"length past the frame end", {9, 0, 0, 0, 1, 2, 3},
       [](TReplyReader& r) { r.ReadString(); }},
      {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 1}, [](TReplyReader& r) { r.ReadBytes(); }},
      {"huge length", {0xF8, 0xFF, 0xFF, 0x7F}, [](TReplyReader& r) { r.Skip(); }},
      {"short length field", {2, 0}, [](TReplyReader& r) { r.ReadString(); }},
      {"nothing left", {}, [](TReplyReader& r) { r.ReadValue<std::int32_t>(); }},
      {"number of the wrong size", {2, 0, 0, 0, 1, 2},
       [](TReplyReader& r) { r.ReadValue<std::int32_t>(); }},
      {"value longer than its destination", {3, 0, 0, 0, 1, 2, 3},
       [](TReplyReader& r) {
         std::uint8_t two[2];
         r.ReadData(two);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::vector<std::uint8_t> frame = Frame(row.payload);
    TReplyReader reader(engine_, frame, static_cast<std::int32_t>(frame.size()));
    EXPECT_EQ(CodeOf([&] { row.read(reader); }), LEDRA_UNCOMPRESS);
  }
}

TEST_F(ReplyReaderTest, TheFrameEndBoundsReadingEvenWithBytesBehindIt) {
  // Padding behind the payload is not payload.
  const std::vector<std::uint8_t> frame = Frame({4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
  // The end lies six bytes into the payload: the length says 4, but only two value bytes are
  // inside. The bytes behind would complete the number 1, so a reader going by the vector's size
  // would wrongly succeed.
  TReplyReader reader(engine_, frame, kFrameHeaderSize + 6);
  EXPECT_EQ(CodeOf([&] { reader.ReadValue<std::int32_t>(); }), LEDRA_UNCOMPRESS);
  // An end beyond the vector is refused by the constructor itself, before any read.
  EXPECT_EQ(CodeOf([&] { TReplyReader(engine_, frame, 1000); }), LEDRA_UNCOMPRESS);
}

}  // namespace
}  // namespace dbe
