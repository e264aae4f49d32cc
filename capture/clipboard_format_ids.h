// The standard clipboard format numbers that stored clip blobs and format rules use. They keep
// their Windows values, so blobs stored anywhere keep their meaning.
#pragma once

#include <cstdint>

namespace capture {

inline constexpr std::uint32_t kCfText = 1;
inline constexpr std::uint32_t kCfBitmap = 2;
inline constexpr std::uint32_t kCfMetafilePict = 3;
inline constexpr std::uint32_t kCfTiff = 6;
inline constexpr std::uint32_t kCfOemText = 7;
inline constexpr std::uint32_t kCfDib = 8;
inline constexpr std::uint32_t kCfUnicodeText = 13;
inline constexpr std::uint32_t kCfEnhMetafile = 14;
inline constexpr std::uint32_t kCfHdrop = 15;
inline constexpr std::uint32_t kCfLocale = 16;
inline constexpr std::uint32_t kCfDibV5 = 17;

}  // namespace capture
