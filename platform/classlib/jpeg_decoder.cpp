// JPEG through libjpeg. Its errors end in a long jump back to the one function that set it;
// that function creates no object with a destructor between setjmp and the libjpeg calls, and
// writes its result into an object of its caller.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "image_decoders.h"

namespace classlib {
namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void KeepQuiet(j_common_ptr) {}

// libjpeg only warns when the coded data runs out or breaks, and then paints the rest of the
// picture grey; a few bytes can so claim millions of pixels. Such a file is not read at all,
// as a cut BMP is not. Warnings that lose no pixels (unknown revisions, stray bytes
// between markers, a bad colour profile) pass.
void StopOnCorruptData(j_common_ptr info, int msg_level) {
  if (msg_level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      JumpOnError(info);
    default:
      return;
  }
}

struct RgbRows {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

bool DecodeRows(const std::uint8_t* data, std::size_t size, RgbRows& out) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOnError;
  errors.manager.output_message = KeepQuiet;
  errors.manager.emit_message = StopOnCorruptData;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 ||
      info.image_height == 0 ||
      static_cast<std::int64_t>(info.image_width) * info.image_height > TBitmap::kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = static_cast<std::int32_t>(info.output_width);
  out.height = static_cast<std::int32_t>(info.output_height);
  const std::size_t stride = static_cast<std::size_t>(out.width) * 3;
  out.rgb.assign(stride * static_cast<std::size_t>(out.height), 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgb.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<TBitmap> DecodeJpeg(std::span<const std::uint8_t> bytes) {
  RgbRows rows;
  if (bytes.empty() || !DecodeRows(bytes.data(), bytes.size(), rows)) return std::nullopt;
  TBitmap bitmap(rows.width, rows.height);
  const std::uint8_t* at = rows.rgb.data();
  for (std::int32_t y = 0; y < rows.height; ++y) {
    for (std::int32_t x = 0; x < rows.width; ++x, at += 3) bitmap.At(x, y) = {at[0], at[1], at[2]};
  }
  return bitmap;
}

}  // namespace classlib
