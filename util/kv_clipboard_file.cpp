/*
 * Builds a file-drop list in memory and hands it to the clipboard within one session, which must
 * be open before the clipboard is emptied and filled.
 */
#include "util/kv_clipboard_file.h"

namespace {

constexpr std::size_t kDropFilesHeaderBytes = 20;
constexpr std::size_t kTrailingZeroBytes = 4;

// Lowest byte first, whatever the byte order of the machine.
void PutUint32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

namespace util {

std::vector<std::uint8_t> EncodeFileDropList(const std::string& path) {
  // A path of 10 bytes gives 34 zeroed bytes: the copy fills 20 to 29 and the last four stay zero.
  std::vector<std::uint8_t> bytes(kDropFilesHeaderBytes + path.size() + kTrailingZeroBytes, 0);
  PutUint32(bytes, 0, kDropFilesHeaderBytes);
  // The drop point, the non-client flag and the wide flag stay zero.
  std::copy(path.begin(), path.end(), bytes.begin() + kDropFilesHeaderBytes);
  return bytes;
}

}  // namespace util

bool Kvb_SetClipboardFile(desktop::Clipboard& clipboard, const std::string& path) {
  desktop::ClipboardSession session(clipboard, desktop::kNoWindow);
  if (!session.IsOpen()) return false;
  clipboard.Empty();
  return clipboard.SetData(desktop::kCfHdrop, util::EncodeFileDropList(path));
}
