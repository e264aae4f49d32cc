// Whole-buffer zlib compression: the engine's default compression hooks. The compressed form is
// the raw zlib stream (header, deflate data, Adler-32 trailer) with nothing around it.
// No state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dbe {

// Compresses at the level (0-9). Raises classlib::Exception "Compression error: " + zlib's
// message on a zlib failure (an invalid level gives "stream error").
std::vector<std::uint8_t> CompressBuffer(std::span<const std::uint8_t> input, int level);

// Inflates a zlib stream whose uncompressed size is known to be at most max_output_bytes (the
// size stored beside data from a file or a peer). Raises classlib::Exception
// "Decompression error: " + zlib's message for a damaged or cut stream, and
// "Decompression error: buffer error" when the stream would inflate beyond max_output_bytes.
std::vector<std::uint8_t> DecompressBuffer(std::span<const std::uint8_t> input,
                                           std::size_t max_output_bytes);

}  // namespace dbe
