// The standard clipboard format ids. They keep their Windows numbers, so clip blobs and format
// rules stored anywhere keep their meaning; formats registered by name start at 0xC000.
#pragma once

#include <cstdint>

namespace desktop {

using ClipboardFormat = std::uint32_t;

inline constexpr ClipboardFormat kCfText = 1;
inline constexpr ClipboardFormat kCfBitmap = 2;
inline constexpr ClipboardFormat kCfMetafilePict = 3;
inline constexpr ClipboardFormat kCfTiff = 6;
inline constexpr ClipboardFormat kCfOemText = 7;
inline constexpr ClipboardFormat kCfDib = 8;
inline constexpr ClipboardFormat kCfUnicodeText = 13;
inline constexpr ClipboardFormat kCfEnhMetafile = 14;
inline constexpr ClipboardFormat kCfHdrop = 15;  // a list of files, as DROPFILES
inline constexpr ClipboardFormat kCfLocale = 16;
inline constexpr ClipboardFormat kCfDibV5 = 17;

// The private format with which a program marks a copy that clipboard viewers are to ignore
// (a password, say).
inline constexpr const char* kViewerIgnoreFormatName = "Clipboard Viewer Ignore";

}  // namespace desktop
