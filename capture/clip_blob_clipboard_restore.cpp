// Putting a clip blob back on the clipboard: whole or one chunk, external chunks recreated
// from what the caller passes, and the placed marker beside them.
#include <cstring>

#include "capture/clip_blob.h"
#include "platform/desktop/clipboard.h"

namespace capture {
namespace {

// The marker's value: the 16-bit number 1, little-endian.
constexpr std::uint8_t kPlacedMarker[2] = {0x01, 0x00};

}  // namespace

bool KvClipBlob::putOnClipboard(std::uint32_t format_id, const void* data, std::int32_t length) {
  // The flag must be set on this blob, by openClipboard or setClipboardOpen; otherwise nothing is
  // put and no error text is added.
  if (clipboard_ == nullptr || !clipboard_open_) return false;
  std::vector<std::uint8_t> bytes;
  try {
    const auto* first = static_cast<const std::uint8_t*>(data);
    // Works on a copy that is then moved into SetData, so the caller keeps its own bytes. The
    // length must not be negative, or the range would run backwards.
    bytes.assign(first, first + length);
  } catch (const std::bad_alloc&) {
    addErrorWithSystemText("Could not allocate memory for setting clipboard", false);
    return false;
  }
  if (!clipboard_->SetData(format_id, std::move(bytes))) {
    addErrorWithSystemText("Failed to set clipboard data", false);
    return false;
  }
  return true;
}

// Serves the chunk's own data as well as text passed in by the caller. The length test makes a
// placeholder, which has no data, count as not restored.
bool KvClipFormatChunk::restoreClipboardChunkContents(KvClipBlob& blob, const void* data,
                                                      std::int32_t length) const {
  if (length <= 0 || data == nullptr) return false;
  return blob.putOnClipboard(format_id_, data, length);
}

bool KvClipFormatChunk::restoreEnhMetaFileContents(KvClipBlob& blob) const {
  // An enhanced metafile travels as its bits; the desktop's answer does not count.
  if (data_.empty()) return false;
  // A refused put still counts as restored for the caller; the refusal shows only in last_error_.
  blob.putOnClipboard(format_id_, data_.data(), getLength());
  return true;
}

bool KvClipFormatChunk::restoreMetaFilePictContents(KvClipBlob& blob) const {
  // The header's handle slot means nothing outside the process that made it; the bits follow.
  if (data_.size() <= kMetaFilePictHeaderBytes) return false;
  // Header and bits go out together, in the same layout in which readFormat took them in.
  return blob.putOnClipboard(format_id_, data_.data(), getLength());
}

bool KvClipFormatChunk::putChunkOnClipboard(KvClipBlob& blob) const {
  switch (format_id_) {
    case desktop::kCfEnhMetafile:
      return restoreEnhMetaFileContents(blob);
    case desktop::kCfMetafilePict:
      return restoreMetaFilePictContents(blob);
    default:
      return restoreClipboardChunkContents(blob, data_.data(), getLength());
  }
}

bool KvClipBlob::putQvnPlacedClipboardFormatOnClipboard() {
  if (clipboard_ == nullptr || !clipboard_->SetData(placed_format_id_, {kPlacedMarker[0],
                                                                        kPlacedMarker[1]})) {
    addErrorWithSystemText("Failed to set CBCF_CLIPBOARD_QVNPLACED clipboard data", false);
  }
  return true;
}

// Does not empty the clipboard, unlike restoreClipboardContents, because the marker is meant to
// join what is already there. A failed close shows only in last_error_, not in the result.
bool KvClipBlob::markClipboardAsPlaced() {
  if (!openClipboard()) {
    addErrorWithSystemText("Failed to open clipboard", false);
    return false;
  }
  const bool result = putQvnPlacedClipboardFormatOnClipboard();
  closeClipboard();
  return result;
}

bool KvClipBlob::restoreClipboardContents(const char* forced_text, std::string forced_file,
                                          std::int32_t only_chunk) {
  // Returns before the clipboard is opened or emptied, so restoring an empty blob leaves the
  // user's current contents alone.
  if (chunks_.empty()) return true;
  if (!openClipboard()) {
    addErrorWithSystemText("Failed to open clipboard for restoreClipboardContents", false);
    return false;
  }
  if (!clipboard_->Empty()) {
    addErrorWithSystemText("Failed to empty clipboard prior to restoring.", false);
  }
  int restored = 0;
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    // Only -1 means all chunks. An index outside the list matches none, so the result is false,
    // though the clipboard has been emptied by then.
    if (only_chunk != -1 && static_cast<std::size_t>(only_chunk) != i) continue;
    const KvClipFormatChunk& chunk = chunks_[i];
    bool put = false;
    if (chunk.isExternal() && chunk.getFormatId() == desktop::kCfText && forced_text != nullptr) {
      // An empty string is not the same as null: restoreSingleChunk passes "", which puts 0 + 1 =
      // 1 byte, a lone NUL, for an external text chunk. With null the chunk falls through to the
      // branches below.
      const std::size_t length = std::strlen(forced_text) + 1;  // the NUL goes along
      // The size is checked before the cast, which could not hold a length above 2,147,483,647.
      put = length <= kMaxClipboardBytes &&
            chunk.restoreClipboardChunkContents(*this, forced_text,
                                                static_cast<std::int32_t>(length));
    } else if (chunk.isExternal() && !forced_file.empty() && chunk.isImageFormat(*this)) {
      put = restoreExternalDataFile(forced_file);
    } else {
      put = chunk.putChunkOnClipboard(*this);
    }
    if (put) ++restored;
  }
  // A blob that has the placed format among its saved chunks gets no extra marker. The marker is
  // not added to the restored count, so it cannot by itself make the result true.
  if (mark_restored_ && !hasSavedFormat(placed_format_id_)) {
    putQvnPlacedClipboardFormatOnClipboard();
  }
  bool result = restored > 0;
  if (!closeClipboard()) {
    addErrorWithSystemText("Failed to close clipboard for restoreClipboardContents", false);
    result = false;
  }
  return result;
}

}  // namespace capture
