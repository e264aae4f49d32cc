#include "dbengine/core/format/index_page_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

constexpr std::int32_t kReferenceBytes = 4;
// The least a compressed entry takes: a count byte and the reference.
constexpr std::int32_t kMinCompressedEntryBytes = 5;

// The RecordID suffix stays whole: the kept bytes end before it and it follows them.
bool KeepsRecordIdApart(const TPageFormat& format, std::int32_t leading) {
  return HasTrailing(format) && !format.Unique && format.KeyLength - leading >= 5;
}

// Key bytes stored between the counts and the RecordID suffix (or the reference); negative
// when c and t overlap what the key holds.
std::int32_t KeptKeyBytes(const TPageFormat& format, std::int32_t leading,
                          std::int32_t trailing) {
  const std::int32_t kept = format.KeyLength - leading - trailing;
  return KeepsRecordIdApart(format, leading) ? kept - kKeyRecordIdBytes : kept;
}

// Whether stored counts c and t are ones ComputeEntryCounts could have written: each at most
// kMaxRunBytes, t never into the c shared bytes and, when the index is not unique, never into
// the appended RecordID. Counts past these limits would read, but the packer works them out
// again from the keys and the entries would then take more bytes than the page holds: such a
// page is refused when read, so that every page the engine holds packs again. Were one ever
// packed anyway, PackPageImage would refuse it and the page's write would raise 8965.
bool CountsWithinLimits(const TPageFormat& format, std::int32_t leading, std::int32_t trailing) {
  if (leading > kMaxRunBytes || trailing > kMaxRunBytes) return false;
  const std::int32_t untouchable = format.Unique ? 0 : kKeyRecordIdBytes;
  return trailing <= std::max(0, format.KeyLength - untouchable - leading) &&
         leading <= format.KeyLength;
}

std::int32_t UsableBytes(const TPageFormat& format) {
  return format.PageSize - kPageHeaderBytes;
}

// Packs count uncompressed entries, stored bytes each, from slots of slot bytes. Every entry but
// the last moves as kWords whole 8-byte words: the bytes past its stored ones are the next
// entry's, which it writes next, and the reads stay within the next slot, so a fixed copy serves
// where an exact one would branch on the length. The last entry moves exactly.
// Requires: count >= 1, stored <= 8 * kWords <= 2 * stored, and 8 * kWords <= 2 * slot.
template <std::size_t kWords>
void PackFixedEntries(std::uint8_t* target, const std::uint8_t* entry, std::int32_t count,
                      std::size_t stored, std::size_t slot) {
  for (std::int32_t i = 1; i < count; ++i, entry += slot, target += stored) {
    for (std::size_t word = 0; word < kWords; ++word) {
      std::memcpy(target + 8 * word, entry + 8 * word, 8);
    }
  }
  CopyEntryBytes(target, entry, stored);
}

// The uncompressed entries of a page packed one after the other; returns the end of the last.
std::uint8_t* PackUncompressedEntries(std::uint8_t* target, const std::uint8_t* entry,
                                      std::int32_t count, std::size_t stored, std::size_t slot) {
  if (count <= 0) return target;
  // Stored entries hold at least 5 bytes (a key byte and the reference) and slots 8 more than
  // the key (the inner pages without counts that come here), so rounding stored up to whole
  // words never reaches past the next entry or slot.
  switch ((stored + 7) / 8) {
    case 1:
      PackFixedEntries<1>(target, entry, count, stored, slot);
      break;
    case 2:
      PackFixedEntries<2>(target, entry, count, stored, slot);
      break;
    case 3:
      PackFixedEntries<3>(target, entry, count, stored, slot);
      break;
    case 4:
      PackFixedEntries<4>(target, entry, count, stored, slot);
      break;
    default:
      for (std::int32_t i = 0; i < count; ++i, entry += slot, target += stored) {
        CopyEntryBytes(target, entry, stored);
      }
      return target;
  }
  return target + static_cast<std::size_t>(count) * stored;
}

// Expands count uncompressed entries, stored bytes each, into slots of slot bytes, each slot's
// bytes past its stored ones zero. Every entry but the last moves as kWords whole 8-byte words
// and clears 8 bytes after its stored ones: what that reads is the next entry's, and what it
// writes past the slot is the next slot's, which the next entry writes whole; the last entry
// moves exactly. Requires: count >= 1, stored <= 8 * kWords < stored + 8, and
// stored + 2 <= slot <= stored + 8.
template <std::size_t kWords>
void ExpandFixedEntries(std::uint8_t* entry, const std::uint8_t* source, std::int32_t count,
                        std::size_t stored, std::size_t slot) {
  static constexpr std::uint8_t kZeros[8] = {};
  for (std::int32_t i = 1; i < count; ++i, source += stored, entry += slot) {
    for (std::size_t word = 0; word < kWords; ++word) {
      std::memcpy(entry + 8 * word, source + 8 * word, 8);
    }
    std::memcpy(entry + stored, kZeros, 8);
  }
  CopyEntryBytes(entry, source, stored);
  ZeroEntryBytes(entry + stored, slot - stored);
}

// The uncompressed entries of a page expanded into their slots.
void ExpandUncompressedEntries(std::uint8_t* entry, const std::uint8_t* source,
                               std::int32_t count, std::size_t stored, std::size_t slot) {
  if (count <= 0) return;
  // A stored entry here is the key and 4 bytes, its slot the key and 8 (an inner page without
  // counts): words rounded up from stored never reach past the next entry or slot.
  switch ((stored + 7) / 8) {
    case 1:
      ExpandFixedEntries<1>(entry, source, count, stored, slot);
      return;
    case 2:
      ExpandFixedEntries<2>(entry, source, count, stored, slot);
      return;
    case 3:
      ExpandFixedEntries<3>(entry, source, count, stored, slot);
      return;
    case 4:
      ExpandFixedEntries<4>(entry, source, count, stored, slot);
      return;
    default:
      for (std::int32_t i = 0; i < count; ++i, source += stored, entry += slot) {
        CopyEntryBytes(entry, source, stored);
        ZeroEntryBytes(entry + stored, slot - stored);
      }
  }
}

// Reads forward through a page image; every read is checked against the end given.
class ImageReader {
 public:
  ImageReader(std::span<const std::uint8_t> image, std::size_t start, std::size_t end)
      : image_(image), pos_(start), end_(std::min(end, image.size())) {}

  bool Byte(std::int32_t& value) {
    if (pos_ >= end_) return false;
    value = image_[pos_++];
    return true;
  }
  bool Copy(std::uint8_t* destination, std::int32_t count) {
    if (count < 0 || static_cast<std::size_t>(count) > end_ - pos_) return false;
    std::memcpy(destination, image_.data() + pos_, static_cast<std::size_t>(count));
    pos_ += static_cast<std::size_t>(count);
    return true;
  }
  std::size_t Position() const { return pos_; }

 private:
  std::span<const std::uint8_t> image_;
  std::size_t pos_;
  std::size_t end_;
};

class ImageWriter {
 public:
  ImageWriter(std::span<std::uint8_t> image, std::size_t start) : image_(image), pos_(start) {}

  bool Byte(std::int32_t value) {
    if (pos_ >= image_.size()) return false;
    image_[pos_++] = static_cast<std::uint8_t>(value);
    return true;
  }
  bool Copy(const std::uint8_t* source, std::int32_t count) {
    if (count < 0 || static_cast<std::size_t>(count) > image_.size() - pos_) return false;
    std::memcpy(image_.data() + pos_, source, static_cast<std::size_t>(count));
    pos_ += static_cast<std::size_t>(count);
    return true;
  }
  std::size_t Position() const { return pos_; }

 private:
  std::span<std::uint8_t> image_;
  std::size_t pos_;
};

bool ExpandCompressedLeaf(const TPageFormat& format, std::span<const std::uint8_t> image,
                          const TPageHeader& header, std::span<std::uint8_t> data) {
  const std::int32_t key_length = format.KeyLength;
  const std::int32_t slot = ExpandedEntryBytes(format, header.Type);
  ImageReader reader(image, kPageHeaderBytes,
                     static_cast<std::size_t>(kPageHeaderBytes) + header.CompressedSize);
  for (std::int32_t i = 0; i < header.EntryCount; ++i) {
    std::uint8_t* entry = data.data() + static_cast<std::ptrdiff_t>(i) * slot;
    std::int32_t leading = 0;
    std::int32_t trailing = 0;
    if (HasLeading(format) && !reader.Byte(leading)) return false;
    if (HasTrailing(format) && !reader.Byte(trailing)) return false;
    if (i == 0) leading = 0;  // the first entry has nothing to share with
    if (!CountsWithinLimits(format, leading, trailing)) return false;
    const std::int32_t kept = KeptKeyBytes(format, leading, trailing);
    if (kept < 0) return false;
    if (leading > 0) std::memcpy(entry, entry - slot, static_cast<std::size_t>(leading));
    if (!reader.Copy(entry + leading, kept)) return false;
    std::memset(entry + leading + kept, 0, static_cast<std::size_t>(trailing));
    if (KeepsRecordIdApart(format, leading) &&
        !reader.Copy(entry + key_length - kKeyRecordIdBytes, kKeyRecordIdBytes)) {
      return false;
    }
    if (!reader.Copy(entry + ReferenceOffset(format), kReferenceBytes)) return false;
    entry[LeadingCountOffset(format)] = static_cast<std::uint8_t>(leading);
    entry[TrailingCountOffset(format)] = static_cast<std::uint8_t>(trailing);
  }
  return reader.Position() == static_cast<std::size_t>(kPageHeaderBytes) + header.CompressedSize;
}

}  // namespace

void EncodePageHeader(const TPageHeader& header,
                      std::span<std::uint8_t, kPageHeaderBytes> bytes) {
  bytes[0] = header.Type;
  WriteUInt16LE(header.EntryCount, bytes.subspan(1, 2));
  WriteInt32LE(header.PrevPage, bytes.subspan(3, 4));
  WriteInt32LE(header.NextPage, bytes.subspan(7, 4));
  WriteUInt16LE(header.CompressedSize, bytes.subspan(11, 2));
}

TPageHeader DecodePageHeader(std::span<const std::uint8_t, kPageHeaderBytes> bytes) {
  TPageHeader header;
  header.Type = bytes[0];
  header.EntryCount = ReadUInt16LE(bytes.subspan(1, 2));
  header.PrevPage = ReadInt32LE(bytes.subspan(3, 4));
  header.NextPage = ReadInt32LE(bytes.subspan(7, 4));
  header.CompressedSize = ReadUInt16LE(bytes.subspan(11, 2));
  return header;
}

std::int32_t ExpandedDataBytes(const TPageFormat& format, const TPageHeader& header) {
  const std::int32_t usable = UsableBytes(format);
  if (usable <= 0) return -1;
  if (header.Type == kParameterPage) return usable;
  if (header.Type > kParameterPage) return -1;
  const std::int64_t count = header.EntryCount;
  if (count == 0) return 0;
  // The engine refuses keys longer than a third of the usable bytes (plus the RecordID suffix).
  if (format.KeyLength > usable / 3 + kKeyRecordIdBytes) return -1;
  if (IsCompressedLeaf(format, header.Type)) {
    if (header.CompressedSize > usable) return -1;
    if (count * kMinCompressedEntryBytes > header.CompressedSize) return -1;
  } else if (count * StoredEntryBytes(format, header.Type, 0, 0) > usable) {
    return -1;
  }
  const std::int64_t bytes = count * ExpandedEntryBytes(format, header.Type);
  return bytes > INT32_MAX ? -1 : static_cast<std::int32_t>(bytes);
}

bool ExpandPageEntries(const TPageFormat& format, std::span<const std::uint8_t> image,
                       const TPageHeader& header, std::span<std::uint8_t> data) {
  const std::int32_t needed = ExpandedDataBytes(format, header);
  if (needed < 0 || data.size() < static_cast<std::size_t>(needed)) return false;
  if (image.size() < static_cast<std::size_t>(format.PageSize)) return false;
  if (header.Type == kParameterPage) {
    std::memcpy(data.data(), image.data() + kPageHeaderBytes, static_cast<std::size_t>(needed));
    return true;
  }
  if (IsCompressedLeaf(format, header.Type)) {
    return ExpandCompressedLeaf(format, image, header, data);
  }
  const auto stored = static_cast<std::size_t>(StoredEntryBytes(format, header.Type, 0, 0));
  const auto slot = static_cast<std::size_t>(ExpandedEntryBytes(format, header.Type));
  // An empty page may come with no data buffer at all: memcpy must not see its null pointer.
  if (header.EntryCount == 0) return true;
  // A leaf's and a counting inner page's slots are their stored entries.
  if (stored == slot) {
    std::memcpy(data.data(), image.data() + kPageHeaderBytes, header.EntryCount * slot);
    return true;
  }
  // Each slot is written whole, its stored bytes and zeros after them: the data is not
  // cleared first.
  ExpandUncompressedEntries(data.data(), image.data() + kPageHeaderBytes, header.EntryCount,
                            stored, slot);
  return true;
}

bool PackPageImage(const TPageFormat& format, const TPageHeader& header,
                   std::span<const std::uint8_t> data, std::span<std::uint8_t> image) {
  if (format.PageSize <= kPageHeaderBytes ||
      image.size() < static_cast<std::size_t>(format.PageSize)) {
    return false;
  }
  image = image.first(static_cast<std::size_t>(format.PageSize));
  TPageHeader stored_header = header;
  const std::int32_t usable = UsableBytes(format);

  if (header.Type == kParameterPage) {
    if (data.size() < static_cast<std::size_t>(usable)) return false;
    std::fill(image.begin(), image.end(), std::uint8_t{0});
    std::memcpy(image.data() + kPageHeaderBytes, data.data(), static_cast<std::size_t>(usable));
    EncodePageHeader(stored_header, image.first<kPageHeaderBytes>());
    return true;
  }

  const std::int32_t slot = ExpandedEntryBytes(format, header.Type);
  if (data.size() < static_cast<std::size_t>(header.EntryCount) * static_cast<std::size_t>(slot)) {
    return false;
  }
  const std::int32_t key_length = format.KeyLength;
  const bool compressed = IsCompressedLeaf(format, header.Type);
  if (!compressed) {
    // Entries of one stored size: the first bytes of each slot, one after the other.
    const std::int64_t stored = StoredEntryBytes(format, header.Type, 0, 0);
    if (stored * header.EntryCount > usable) return false;
    std::uint8_t* target = image.data() + kPageHeaderBytes;
    if (stored == slot) {
      // A leaf's and a counting inner page's slots are their stored entries.
      const auto bytes = static_cast<std::size_t>(stored * header.EntryCount);
      if (bytes > 0) std::memcpy(target, data.data(), bytes);
      target += bytes;
    } else {
      target = PackUncompressedEntries(target, data.data(), header.EntryCount,
                                       static_cast<std::size_t>(stored),
                                       static_cast<std::size_t>(slot));
    }
    // Only the room after the entries needs its zeros; the header is written whole below.
    std::fill(target, image.data() + image.size(), std::uint8_t{0});
    stored_header.CompressedSize = 0;
    EncodePageHeader(stored_header, image.first<kPageHeaderBytes>());
    return true;
  }
  std::fill(image.begin(), image.end(), std::uint8_t{0});
  ImageWriter writer(image, kPageHeaderBytes);
  for (std::int32_t i = 0; i < header.EntryCount; ++i) {
    const std::uint8_t* entry = data.data() + static_cast<std::ptrdiff_t>(i) * slot;
    const TEntryCounts counts =
        ComputeEntryCounts(format, i == 0 ? nullptr : entry - slot, entry);
    if (HasLeading(format) && !writer.Byte(counts.Leading)) return false;
    if (HasTrailing(format) && !writer.Byte(counts.Trailing)) return false;
    if (!writer.Copy(entry + counts.Leading, KeptKeyBytes(format, counts.Leading, counts.Trailing))) {
      return false;
    }
    if (KeepsRecordIdApart(format, counts.Leading) &&
        !writer.Copy(entry + key_length - kKeyRecordIdBytes, kKeyRecordIdBytes)) {
      return false;
    }
    if (!writer.Copy(entry + ReferenceOffset(format), kReferenceBytes)) return false;
  }
  const std::int32_t packed = static_cast<std::int32_t>(writer.Position()) - kPageHeaderBytes;
  if (packed > usable) return false;
  stored_header.CompressedSize = static_cast<std::uint16_t>(packed);
  EncodePageHeader(stored_header, image.first<kPageHeaderBytes>());
  return true;
}

}  // namespace dbe
