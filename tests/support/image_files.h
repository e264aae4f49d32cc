// Writing small picture files for tests of the readers and thumbnails: PNG through libpng's
// simplified writer, JPEG through libjpeg, BMP by hand (24 bits, rows bottom first). Each
// pixel's colour comes from a function of its position. Link png and jpeg.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace testing_support {

struct Rgb {
  std::uint8_t red, green, blue;
};
using PixelFunction = std::function<Rgb(int x, int y)>;

// Lays the picture out top row first, three bytes a pixel and no padding, so pixel (x, y) starts
// at (y * width + x) * 3. With a width of 4, pixel (1, 2) starts at byte 27.
inline std::vector<std::uint8_t> RgbRows(int width, int height, const PixelFunction& pixel) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
  }
  return rgb;
}

inline void WritePng(const std::string& path, int width, int height, const PixelFunction& pixel) {
  png_image image{};
  // libpng's simplified interface wants the structure zeroed and the version set before any call.
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const std::vector<std::uint8_t> rgb = RgbRows(width, height, pixel);
  // The stride of 0 tells libpng that the rows are packed, as RgbRows makes them.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path);
  }
}

// JPEG is lossy, so colours read back are close to the function's and not equal to them.
inline void WriteJpeg(const std::string& path, int width, int height, const PixelFunction& pixel) {
  std::vector<std::uint8_t> rgb = RgbRows(width, height, pixel);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before the compressor is created, since creating it can
  // already report errors.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so they come after it, and before the quality,
  // which they would overwrite.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // Writing a row advances next_scanline, which is what ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.next_scanline) * width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Finishing writes the buffered rest to the file, so the file is closed after it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

// The pixels follow 54 bytes of headers: 14 for the file and 40 for the picture.
inline std::vector<std::uint8_t> BmpBytes(int width, int height, const PixelFunction& pixel) {
  // Rows are padded to a multiple of four bytes: a width of 3 gives 9 bytes, stored as 12.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t data_bytes = stride * static_cast<std::uint32_t>(height);
  // The zeros serve as row padding and as the header fields not set below, among them compression,
  // where 0 means none.
  std::vector<std::uint8_t> bytes(54 + data_bytes, 0);
  // Stores the value low byte first, as the format wants: 24 in two bytes becomes 24, 0.
  const auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, 54 + data_bytes, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  // A positive height means that the bottom row comes first.
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, data_bytes, 4);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      // With a height of 10, file row 0 takes y = 9.
      const Rgb c = pixel(x, height - 1 - row);
      const std::size_t at = 54 + row * stride + x * 3;
      bytes[at] = c.blue;
      bytes[at + 1] = c.green;
      bytes[at + 2] = c.red;
    }
  }
  return bytes;
}

// The same picture as a device-independent bitmap, as it travels on the clipboard: the BMP
// without its 14-byte file header.
inline std::vector<std::uint8_t> DibBytes(int width, int height, const PixelFunction& pixel) {
  std::vector<std::uint8_t> bytes = BmpBytes(width, height, pixel);
  // What is left begins with the 40-byte picture header.
  bytes.erase(bytes.begin(), bytes.begin() + 14);
  return bytes;
}

inline void WriteBmp(const std::string& path, int width, int height, const PixelFunction& pixel) {
  const std::vector<std::uint8_t> bytes = BmpBytes(width, height, pixel);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
