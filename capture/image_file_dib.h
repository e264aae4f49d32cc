// An image file (PNG, JPEG or BMP) as the device-independent bitmap the clipboard carries
// (CF_DIB: a BMP file without its 14-byte file header), with an optional forced resolution.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace capture {

// Nothing when the file is missing or no picture the program reads. dpi above 0 is written
// into the info header's resolution; 0 or less keeps the encoder's.
std::optional<std::vector<std::uint8_t>> ImageFileToDib(const std::string& path, std::int64_t dpi);

}  // namespace capture
