// Read-only questions about the formats a clip blob holds.
#include "capture/clip_blob.h"
#include "capture/format_names.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture {
using desktop::kCfText;

namespace {

// A chunk with data: it has bytes, or they are kept outside the blob.
bool HasData(const KvClipFormatChunk& chunk) {
  return chunk.getLength() != 0 || chunk.isExternal();
}

bool IsUnicodeTextName(std::string_view name) { return name == kUnicodeTextFormatName; }

}  // namespace

const KvClipFormatChunk* KvClipBlob::getTextChunk() const { return findChunk(kCfText); }

bool KvClipBlob::hasSavedFormatNamed(const std::string& name) const {
  const std::int32_t id = getFormatIdFromName(name);
  return id >= 0 && hasSavedFormat(static_cast<std::uint32_t>(id));
}

bool KvClipBlob::hasRichText() const {
  for (const std::string_view name : RichTextFormatNames()) {
    if (hasSavedFormatNamed(std::string(name))) return true;
  }
  return false;
}

bool KvClipBlob::hasHtml() const {
  for (const std::string_view name : HtmlFormatNames()) {
    if (hasSavedFormatNamed(std::string(name))) return true;
  }
  return false;
}

bool KvClipBlob::hasUnicodeText() const {
  return hasSavedFormatNamed(std::string(kUnicodeTextFormatName));
}

std::string KvClipBlob::dataOfFirstChunkNamed(bool (*name_matches)(std::string_view)) const {
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (HasData(chunk) && name_matches(chunk.getFormatName(*this))) return chunk.getData();
  }
  return std::string();
}

std::string KvClipBlob::getRichText() const { return dataOfFirstChunkNamed(&IsRichTextFormatName); }
std::string KvClipBlob::getHtmlText() const { return dataOfFirstChunkNamed(&IsHtmlFormatName); }
std::string KvClipBlob::getUnicodeText() const { return dataOfFirstChunkNamed(&IsUnicodeTextName); }

const KvClipFormatChunk* KvClipBlob::findImageChunk() const {
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (HasData(chunk) && chunk.isImageFormat(*this)) return &chunk;
  }
  return nullptr;
}

bool KvClipBlob::hasOtherFormat() const {
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (chunk.getLength() != 0 && chunk.isOtherFormat(*this)) return true;
  }
  return false;
}

bool KvClipBlob::isOnlyExternalText() const {
  const KvClipFormatChunk* text = getTextChunk();
  return countChunksToSave() < 2 && text != nullptr && text->shouldSaveChunk(*this) &&
         text->isExternal();
}

bool KvClipBlob::hasCapturedContent() const {
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (!chunk.shouldSaveChunk(*this) || !chunk.getErrorText().empty() || !HasData(chunk)) continue;
    const std::string& data = chunk.getData();
    const bool text = chunk.isPlainTextFormat() || chunk.isUnicodeTextFormat();
    if (!text || chunk.isExternal() || data.find_first_not_of('\0') != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string KvClipBlob::getHtmlSourceUrl() const {
  const KvClipFormatChunk* html = nullptr;
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (HasData(chunk) && chunk.isHtmlFormat(*this)) {
      html = &chunk;
      break;
    }
  }
  if (html == nullptr) return std::string();
  // The clipboard's HTML format is read as text: it ends at its first NUL.
  const std::string_view data(html->getData().c_str());
  constexpr std::string_view kKey = "SourceURL:";
  const std::size_t markup = data.find('<');
  const std::size_t key = data.find(kKey);
  // The address belongs to the header that precedes the markup.
  if (markup == std::string_view::npos || key == std::string_view::npos || markup < key) {
    return std::string();
  }
  const std::size_t start = key + kKey.size();
  const std::size_t end = data.find_first_of("\r\n", start);
  std::string url(data.substr(start, end == std::string_view::npos ? end : end - start));
  if (url == "Chrom Legacy Window" || url == "about:blank") return std::string();
  return url;
}

}  // namespace capture
