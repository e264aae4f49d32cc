/*
 * Writes a picture into memory, as PNG with optional text fields or as 24-bit BMP. For PNG,
 * EncodePng owns the libpng structs and buffers, WritePng sets the jump target and WritePngSteps
 * makes the calls that may fail. A libpng error jumps back to WritePng, and EncodePng then frees
 * the structs and returns an empty vector. EncodeBmp uses no library and fills a buffer sized in
 * advance.
 */
#include "platform/classlib/image_encoders.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace classlib {
namespace {

// libpng hands over the encoded bytes piece by piece; the io pointer is the vector that
// png_set_write_fn was given.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but a null here would make libpng use its default, which takes the io
// pointer for a FILE.
void NoFlush(png_structp) {}

void PutLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
  // Lowest byte first: 54 in 4 bytes becomes 36 00 00 00 in hex. The buffer must already reach at
  // + bytes.
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What the write needs beyond the jump: it lives in the caller's frame, so an error's jump
// skips no destructor and the jumping frame holds nothing a longjmp could clobber.
struct TPngWrite {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row;
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::vector<png_text> fields;
};

// Kept out of line so its loop variables stay out of the frame that calls setjmp. The caller must
// have sized row to 4 bytes per pixel of the width and fields to the number of texts.
[[gnu::noinline]] void WritePngSteps(png_structp png, png_infop info, const TBitmap& picture,
                                     const std::vector<std::pair<std::string, std::string>>& texts,
                                     TPngWrite& write) {
  png_set_write_fn(png, &write.out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()),
               static_cast<png_uint_32>(picture.Height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // A PNG keyword holds at most 79 bytes, so a longer one is cut.
    write.keys.push_back(texts[i].first.substr(0, 79));
    write.values.push_back(texts[i].second);
    png_text& field = write.fields[i];
    std::memset(&field, 0, sizeof field);
    field.compression = PNG_TEXT_COMPRESSION_NONE;
    // A short string may keep its characters inside the object, so these pointers last only while
    // the vectors do not reallocate.
    field.key = write.keys.back().data();
    field.text = write.values.back().data();
    field.text_length = write.values.back().size();
  }
  if (!write.fields.empty()) {
    png_set_text(png, info, write.fields.data(), static_cast<int>(write.fields.size()));
  }
  // Writes what was set on info so far, so the texts have to be set before it to stand ahead of
  // the pixels.
  png_write_info(png, info);
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TPixel& pixel = picture.At(x, y);
      std::uint8_t* cell = &write.row[static_cast<std::size_t>(x) * 4];
      cell[0] = pixel.red;
      cell[1] = pixel.green;
      cell[2] = pixel.blue;
      cell[3] = pixel.alpha;
    }
    png_write_row(png, write.row.data());
  }
  png_write_end(png, info);
}

bool WritePng(png_structp png, png_infop info, const TBitmap& picture,
              const std::vector<std::pair<std::string, std::string>>& texts, TPngWrite& write) {
  // setjmp returns 0 when called directly and non-zero after an error's jump. The steps must run
  // inside this call, as the jump target ends when this function returns.
  if (setjmp(png_jmpbuf(png))) return false;
  WritePngSteps(png, info, picture, texts, write);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const TBitmap& picture,
                                    const std::vector<std::pair<std::string, std::string>>& texts) {
  if (picture.Empty()) return {};
  // With null error handlers libpng keeps its default one, which jumps to png_jmpbuf.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  TPngWrite write;
  write.row.resize(static_cast<std::size_t>(picture.Width()) * 4);
  // Text copies are reserved whole: the fields point into them.
  write.keys.reserve(texts.size());
  write.values.reserve(texts.size());
  write.fields.resize(texts.size());
  const bool written = WritePng(png, info, picture, texts, write);
  // Reached after success and after an error, so the structs are freed either way.
  png_destroy_write_struct(&png, &info);
  if (!written) return {};
  // A member of a local is not moved by a plain return, so without std::move the whole output
  // would be copied.
  return std::move(write.out);
}

std::vector<std::uint8_t> EncodeBmp(const TBitmap& picture) {
  if (picture.Empty()) return {};
  // File header (14 bytes) and BITMAPINFOHEADER (40 bytes), little-endian; rows bottom-up,
  // BGR, each padded to 4 bytes.
  const std::size_t stride = (static_cast<std::size_t>(picture.Width()) * 3 + 3) & ~std::size_t{3};
  // A width of 5 takes 15 bytes, padded to a stride of 16; with 2 rows the image is 32 bytes and
  // the file 86.
  const std::size_t image_size = stride * static_cast<std::size_t>(picture.Height());
  // Zero-filled, so row padding and the header fields not set below, such as the compression, are
  // 0.
  std::vector<std::uint8_t> out(54 + image_size, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLe(out, 2, static_cast<std::uint32_t>(out.size()), 4);
  PutLe(out, 10, 54, 4);
  PutLe(out, 14, 40, 4);
  PutLe(out, 18, static_cast<std::uint32_t>(picture.Width()), 4);
  // A positive height tells readers that the rows are stored bottom-up, matching the loop below.
  PutLe(out, 22, static_cast<std::uint32_t>(picture.Height()), 4);
  PutLe(out, 26, 1, 2);
  PutLe(out, 28, 24, 2);
  PutLe(out, 34, static_cast<std::uint32_t>(image_size), 4);
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    // The top row goes last: with 3 rows, y = 0 starts at 54 + 2 * stride.
    std::uint8_t* line = &out[54 + stride * static_cast<std::size_t>(picture.Height() - 1 - y)];
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TPixel& pixel = picture.At(x, y);
      // Alpha is dropped, not blended: a transparent pixel keeps its plain colour.
      line[x * 3] = pixel.blue;
      line[x * 3 + 1] = pixel.green;
      line[x * 3 + 2] = pixel.red;
    }
  }
  return out;
}

}  // namespace classlib
