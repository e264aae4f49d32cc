/*
 * Drives zlib's streaming calls in a loop until the stream ends. Both functions share one shape:
 * hand over more input once avail_in is used up, make room when the output is full, call zlib, and
 * add what it wrote to produced. The stream wrappers release zlib's state on return and also when
 * RaiseZlibError throws out of the loop.
 */
#include "dbengine/core/base/compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/classlib/exception.h"

namespace dbe {
namespace {

constexpr std::size_t kCompressStep = 256;
constexpr std::size_t kDecompressStep = 65536;

[[noreturn]] void RaiseZlibError(const char* prefix, int result) {
  throw classlib::Exception(std::string(prefix) + zError(result));
}

// Ends the stream on every path out.
class DeflateStream {
 public:
  explicit DeflateStream(int level) {
    const int result = deflateInit2(&stream_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (result != Z_OK) RaiseZlibError("Compression error: ", result);
  }
  ~DeflateStream() { deflateEnd(&stream_); }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  z_stream* get() { return &stream_; }

 private:
  z_stream stream_{};
};

class InflateStream {
 public:
  InflateStream() {
    const int result = inflateInit(&stream_);
    if (result != Z_OK) RaiseZlibError("Decompression error: ", result);
  }
  ~InflateStream() { inflateEnd(&stream_); }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  z_stream* get() { return &stream_; }

 private:
  z_stream stream_{};
};

// zlib counts in 32-bit units; larger buffers are fed in slices.
uInt ZlibChunk(std::size_t bytes) {
  return static_cast<uInt>(std::min<std::size_t>(bytes, std::numeric_limits<uInt>::max()));
}

}  // namespace

std::vector<std::uint8_t> CompressBuffer(std::span<const std::uint8_t> input, int level) {
  const std::size_t n = input.size();
  // Room for the input plus a tenth and 12 bytes, rounded up to a multiple of 256: 1000 bytes give
  // 1112, so 1280. Even empty input gets 256 bytes, so the first call has somewhere to write.
  const std::size_t estimate = (n + n / 10 + 12 + kCompressStep - 1) / kCompressStep * kCompressStep;
  std::vector<std::uint8_t> output(estimate);

  DeflateStream deflater(level);
  z_stream* stream = deflater.get();
  stream->next_in = const_cast<Bytef*>(input.data());
  std::size_t input_left = n;
  std::size_t produced = 0;
  while (true) {
    if (stream->avail_in == 0 && input_left > 0) {
      stream->avail_in = ZlibChunk(input_left);
      input_left -= stream->avail_in;
    }
    if (produced == output.size()) output.resize(output.size() + kCompressStep);
    // Set anew on each pass, because the resize above may have moved the buffer.
    stream->next_out = output.data() + produced;
    stream->avail_out = ZlibChunk(output.size() - produced);
    const uInt offered = stream->avail_out;
    // input_left reaches 0 once the last slice is handed over, even if zlib has yet to read it. It
    // stays 0, so every later call repeats Z_FINISH, as zlib requires once finishing has begun.
    const int result = deflate(stream, input_left == 0 ? Z_FINISH : Z_NO_FLUSH);
    produced += offered - stream->avail_out;
    if (result == Z_STREAM_END) break;
    if (result < 0) RaiseZlibError("Compression error: ", result);
  }
  output.resize(produced);
  output.shrink_to_fit();
  return output;
}

std::vector<std::uint8_t> DecompressBuffer(std::span<const std::uint8_t> input,
                                           std::size_t max_output_bytes) {
  // One byte of room beyond the limit tells a stream that ends at the limit from one that goes on.
  const std::size_t room = max_output_bytes == std::numeric_limits<std::size_t>::max()
                               ? max_output_bytes
                               : max_output_bytes + 1;
  std::vector<std::uint8_t> output(std::min(kDecompressStep, room));

  InflateStream inflater;
  z_stream* stream = inflater.get();
  stream->next_in = const_cast<Bytef*>(input.data());
  std::size_t input_left = input.size();
  std::size_t produced = 0;
  while (true) {
    if (stream->avail_in == 0 && input_left > 0) {
      stream->avail_in = ZlibChunk(input_left);
      input_left -= stream->avail_in;
    }
    if (produced == output.size()) {
      // All the room is used, spare byte included, and the stream has not ended. With a limit of
      // 100 this is reached at 101 bytes.
      if (output.size() == room) RaiseZlibError("Decompression error: ", Z_BUF_ERROR);
      output.resize(std::min(output.size() + kDecompressStep, room));
    }
    stream->next_out = output.data() + produced;
    stream->avail_out = ZlibChunk(output.size() - produced);
    const uInt offered = stream->avail_out;
    // A cut stream runs out of input; the next call can make no progress and returns Z_BUF_ERROR,
    // which leaves the loop through the raise below.
    const int result = inflate(stream, Z_NO_FLUSH);
    produced += offered - stream->avail_out;
    if (result == Z_STREAM_END) break;
    // A stream asking for a preset dictionary can never finish: fail instead of growing forever.
    if (result != Z_OK) RaiseZlibError("Decompression error: ", result);
  }
  // A stream that ends exactly in the spare byte leaves the loop normally, so the limit is checked
  // once more here.
  if (produced > max_output_bytes) RaiseZlibError("Decompression error: ", Z_BUF_ERROR);
  output.resize(produced);
  output.shrink_to_fit();
  return output;
}

}  // namespace dbe
