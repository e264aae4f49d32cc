// Putting one file on the clipboard as a file-drop list, for pasting a clip as a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/clipboard.h"

// Opens the clipboard (no owner window), empties it and puts the file there as a drop list
// (kCfHdrop); the clipboard is closed again on every path. True when the data was placed.
bool Kvb_SetClipboardFile(desktop::Clipboard& clipboard, const std::string& path);

namespace util {

// The drop list of one file, as the clipboard's kCfHdrop format holds it: a DROPFILES header
// and the path in 8-bit characters. Little-endian, path.size() + 24 bytes, zero-filled:
//   offset  size  meaning
//   0       4     offset of the file list: 20
//   4       4     drop point x: 0
//   8       4     drop point y: 0
//   12      4     dropped on the non-client area: 0
//   16      4     wide characters: 0 (the names are Windows-1252)
//   20      n     the path
//   20 + n  4     zero: ends the path, ends the list, then two spare bytes
std::vector<std::uint8_t> EncodeFileDropList(const std::string& path);

}  // namespace util
