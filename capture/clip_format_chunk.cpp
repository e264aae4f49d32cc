#include "capture/clip_format_chunk.h"

#include <algorithm>
#include <array>

#include "capture/clip_blob.h"
#include "capture/fast_crc.h"
#include "capture/format_names.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture {
using desktop::kCfBitmap;
using desktop::kCfDib;
using desktop::kCfDibV5;
using desktop::kCfEnhMetafile;
using desktop::kCfLocale;
using desktop::kCfMetafilePict;
using desktop::kCfOemText;
using desktop::kCfText;
using desktop::kCfTiff;
using desktop::kCfUnicodeText;

KvClipFormatChunk::KvClipFormatChunk(std::uint32_t format_id, const void* data,
                                     std::int32_t length, std::string error_text)
    : format_id_(format_id), error_text_(std::move(error_text)) {
  if (data != nullptr && length > 0) {
    data_.assign(static_cast<const char*>(data), static_cast<std::size_t>(length));
  }
}

std::string KvClipFormatChunk::getFormatName(const KvClipBlob& blob) const {
  return blob.getFormatName(format_id_);
}

std::string KvClipFormatChunk::getShortFormatName(const KvClipBlob& blob) const {
  const std::string name = getFormatName(blob);
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool KvClipFormatChunk::isPlainTextFormat() const {
  return format_id_ == kCfText || format_id_ == kCfOemText;
}

bool KvClipFormatChunk::isUnicodeTextFormat() const { return format_id_ == kCfUnicodeText; }

bool KvClipFormatChunk::isRichTextFormat(const KvClipBlob& blob) const {
  return IsRichTextFormatName(getFormatName(blob));
}

bool KvClipFormatChunk::isHtmlFormat(const KvClipBlob& blob) const {
  return IsHtmlFormatName(getFormatName(blob));
}

bool KvClipFormatChunk::isImageFormat(const KvClipBlob& blob) const {
  return format_id_ == kCfDib || format_id_ == kCfDibV5 || format_id_ == kCfTiff ||
         IsImageFormatName(getFormatName(blob));
}

bool KvClipFormatChunk::isOtherFormat(const KvClipBlob& blob) const {
  constexpr std::array<std::uint32_t, 6> kNamedKinds = {kCfText,   kCfUnicodeText, kCfDib,
                                                        kCfDibV5,  kCfLocale,      kCfBitmap};
  if (std::find(kNamedKinds.begin(), kNamedKinds.end(), format_id_) != kNamedKinds.end()) {
    return false;
  }
  const std::string name = getFormatName(blob);
  return !isImageFormat(blob) && !IsRichTextFormatName(name) && !IsHtmlFormatName(name);
}

namespace {

// CF_OEMTEXT adds nothing when CF_TEXT holds the same bytes, perhaps with one more (a NUL).
bool OemTextRepeatsText(const std::string& oem, const KvClipFormatChunk* text) {
  if (text == nullptr) return false;
  const std::string& ansi = text->getData();
  if (ansi.size() != oem.size() && ansi.size() != oem.size() + 1) return false;
  return ansi.compare(0, oem.size(), oem) == 0;
}

// The other image form wins when it stands earlier in the list than this chunk was captured.
bool OtherImageFormEarlier(const KvClipBlob& blob, std::uint32_t other_id, std::int32_t position) {
  const std::int32_t other = blob.findChunkIndex(other_id);
  return other >= 0 && other < position;
}

}  // namespace

bool KvClipFormatChunk::isRedundantInBlob(const KvClipBlob& blob) const {
  if (blob.getDropAll()) return true;
  switch (format_id_) {
    case kCfOemText:
      return blob.getSkipOther() || OemTextRepeatsText(data_, blob.findChunk(kCfText));
    case kCfUnicodeText: {
      if (blob.getSkipUnicode()) return true;
      const KvClipFormatChunk* text = blob.findChunk(kCfText);
      return text != nullptr && CompareCfTextCfUnicodeSameCharp(text->getData(), data_);
    }
    case kCfDib:
      return blob.getSkipImages() || OtherImageFormEarlier(blob, kCfDibV5, position_);
    case kCfDibV5:
      return blob.getSkipImages() || OtherImageFormEarlier(blob, kCfDib, position_);
    case kCfMetafilePict:
      return blob.findChunkIndex(kCfEnhMetafile) >= 0;
    case kCfBitmap:
      return blob.getSkipBitmap() || blob.getSkipImages();
    case kCfLocale:
      return blob.getSkipLocale();
    default:
      return (blob.getSkipRichText() && isRichTextFormat(blob)) ||
             (blob.getSkipHtml() && isHtmlFormat(blob)) ||
             (blob.getSkipOther() && isOtherFormat(blob));
  }
}

std::uint32_t KvClipFormatChunk::updateHash(std::uint32_t running, bool short_hash) const {
  const std::array<std::uint8_t, 4> id_bytes = {
      static_cast<std::uint8_t>(format_id_), static_cast<std::uint8_t>(format_id_ >> 8),
      static_cast<std::uint8_t>(format_id_ >> 16), static_cast<std::uint8_t>(format_id_ >> 24)};
  running = UpdateFastCrc(running, id_bytes.data(), id_bytes.size());
  if (!hash_flag_ || external_) return running;
  const std::size_t count = short_hash ? std::min(data_.size(), kShortHashBytes) : data_.size();
  return UpdateFastCrc(running, data_.data(), count);
}

bool CompareCfTextCfUnicodeSameCharp(const std::string& text, const std::string& unicode) {
  std::size_t text_length = text.size();
  if (text_length > 0 && text_length * 2 - 2 == unicode.size() && text.back() == '\0') {
    --text_length;
  }
  if (unicode.size() != text_length * 2) return false;
  for (std::size_t i = 0; i < text_length; ++i) {
    if (unicode[2 * i + 1] != '\0' || unicode[2 * i] != text[i]) return false;
  }
  return true;
}

}  // namespace capture
