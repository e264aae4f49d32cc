// Opening, mapping and looking up a main dictionary.
#include "main_dictionary.h"

#include <cstring>
#include <string_view>

#include "code_page_text.h"
#include "dictionary_banners.h"
#include "little_endian.h"
#include "platform/os/code_page.h"
#include "platform/os/descriptor_io.h"
#include "read_only_mapping.h"

namespace spell {
namespace {

// The fixed fields after the title: language, word count, node count and nine table counts.
constexpr std::size_t kFieldsAfterTitleBytes = 3 * 4 + adm::kNodeTables * 4;

// A short read counts as a failure, just like a read error.
bool ReadExactly(int fd, void* buffer, std::size_t size) {
  return os::ReadFully(fd, buffer, static_cast<std::int64_t>(size)) ==
         static_cast<std::int64_t>(size);
}

// UTF-16LE code units, up to a NUL unit, as ANSI text.
std::string TitleFromUtf16(const unsigned char* units, std::size_t count) {
  std::string title;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t unit = LoadU16(units + 2 * i);
    if (unit == 0) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char32_t low = LoadU16(units + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half of a surrogate pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra step of i skips the low half.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    title += os::CodePointToCp1252(unit);
  }
  return title;
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the full
// ReadOnlyMapping type, which the header only declares.
TMainDictionary::TMainDictionary() = default;

TMainDictionary::~TMainDictionary() { Unload(); }

void TMainDictionary::Open(const std::string& file_name) {
  const os::FileDescriptor file = os::OpenExistingFile(file_name, os::FileAccess::kRead);
  if (!file.IsOpen()) return;
  found_count_ = 0;
  const bool was_loaded = loaded_;
  // From here on a rejected header leaves the dictionary unloaded but keeps the old name and
  // layout, so a later lookup can map the old file again.
  Unload();

  std::string header(adm::kHeaderBlockBytes, '\0');
  if (!ReadExactly(file.Get(), header.data(), header.size())) return;
  const std::string_view text = std::string_view(header).substr(0, header.find('\0'));
  int minor_version = 0;
  if (text.starts_with(kMainBanner41)) {
    minor_version = kMainBanner41[kMainBannerMinorVersionOffset] - '0';
  } else if (text.starts_with(kMainBanner40)) {
    minor_version = kMainBanner40[kMainBannerMinorVersionOffset] - '0';
  } else {
    return;
  }
  // A file of the header block alone fails the next read.
  unsigned char title_length = 0;
  if (!ReadExactly(file.Get(), &title_length, 1)) return;
  // For a title of 10 units this is 20 bytes of title, 2 of NUL and 48 of fields, 70 in all.
  std::vector<unsigned char> fields(2 * static_cast<std::size_t>(title_length) + 2 +
                                    kFieldsAfterTitleBytes);
  if (!ReadExactly(file.Get(), fields.data(), fields.size())) return;

  const unsigned char* at = fields.data() + 2 * static_cast<std::size_t>(title_length) + 2;
  Layout layout;
  const std::uint32_t language = LoadU32(at);
  const std::uint32_t word_count = LoadU32(at + 4);
  const std::uint32_t node_count = LoadU32(at + 8);
  std::uint64_t offset = adm::kHeaderBlockBytes + 1 + fields.size();
  std::uint64_t first_number = 0;
  // Running sums give each table's file offset and its first node number. With counts 3 and 2,
  // table 1 starts 12 bytes after table 0 and its first node is number 3. The sums are 64-bit
  // because the counts come from the file and could overflow 32 bits.
  for (int k = 0; k < adm::kNodeTables; ++k) {
    layout.counts[static_cast<std::size_t>(k)] = LoadU32(at + 12 + 4 * k);
    layout.table_offsets[static_cast<std::size_t>(k)] = offset;
    layout.first_numbers[static_cast<std::size_t>(k)] = first_number;
    offset += static_cast<std::uint64_t>(layout.counts[static_cast<std::size_t>(k)]) *
              adm::NodeBytes(k);
    first_number += layout.counts[static_cast<std::size_t>(k)];
  }
  layout.total_nodes = first_number;
  layout.linkage_size_offset = offset;

  // The members change only now, after every read has succeeded, so they always describe one whole
  // header.
  title_ = TitleFromUtf16(fields.data(), title_length);
  language_ = language;
  word_count_ = word_count;
  node_count_ = node_count;
  minor_version_ = minor_version;
  code_page_ = minor_version >= 1 ? kUtf8CodePage : kAnsiCodePage;
  layout_ = layout;
  file_name_ = file_name;
  if (was_loaded) SetLoaded(true);
}

void TMainDictionary::SetLoaded(bool loaded) {
  if (!loaded) {
    Unload();
    return;
  }
  if (loaded_ || file_name_.empty()) return;
  // Set before the checks; each failure below goes through Unload, which clears it again.
  loaded_ = true;
  mapping_ = ReadOnlyMapping::Map(file_name_);
  const std::uint64_t size = mapping_ ? mapping_->Size() : 0;
  const std::uint64_t l = layout_.linkage_size_offset;
  // The node tables end at l, so this check also covers every node that NodeAt can reach later.
  if (!mapping_ || size <= l + 4) {
    Unload();
    return;
  }
  const unsigned char* view = mapping_->Data();
  const std::uint32_t linkage_size = LoadU32(view + l);
  // The sum is 64-bit, so a huge linkage size from the file cannot wrap around and pass the size
  // check.
  const std::uint64_t root_offset = l + 4 + linkage_size;
  if (size < root_offset + adm::kRootTableBytes + adm::kCharacterSetBytes) {
    Unload();
    return;
  }
  std::memcpy(root_table_.data(), view + root_offset, adm::kRootTableBytes);
  std::memcpy(character_set_.data(), view + root_offset + adm::kRootTableBytes,
              adm::kCharacterSetBytes);
  // Unlike the two tables copied above, the linkage area is read in place, so this pointer is
  // valid only while the mapping lives.
  linkage_ = view + l + 4;
  linkage_size_ = linkage_size;
}

void TMainDictionary::Unload() {
  mapping_.reset();
  linkage_ = nullptr;
  linkage_size_ = 0;
  loaded_ = false;
}

// A failed load leaves loaded_ false, so the next lookup tries to map the file again.
bool TMainDictionary::EnsureLoaded() {
  if (!loaded_) SetLoaded(true);
  return loaded_;
}

std::optional<TMainDictionary::Node> TMainDictionary::NodeAt(std::uint64_t number) const {
  if (!mapping_ || number >= layout_.total_nodes) return std::nullopt;
  // Searching down from the last table finds the right one even when some are empty, as an empty
  // table shares its first number with the next. With counts 3 and 2, number 4 is below the first
  // number 5 of the tables after table 1, so it is entry 1 of table 1.
  int table = adm::kNodeTables - 1;
  while (table > 0 && number < layout_.first_numbers[static_cast<std::size_t>(table)]) --table;
  const auto k = static_cast<std::size_t>(table);
  const unsigned char* bytes = mapping_->Data() + layout_.table_offsets[k] +
                               (number - layout_.first_numbers[k]) * adm::NodeBytes(table);
  // The table's index is also the number of continuation bytes its nodes hold after the 4-byte
  // node word.
  return Node{LoadU32(bytes), bytes + 4, table};
}

std::optional<std::uint32_t> TMainDictionary::ReadChildNumber(std::uint32_t& offset) const {
  const std::uint64_t at = offset;
  if (node_count_ < adm::kCompactNodeCount) {
    if (at + 2 > linkage_size_) return std::nullopt;
    offset += 2;
    return LoadU16(linkage_ + at);
  }
  if (at + 1 > linkage_size_) return std::nullopt;
  // The top bit of the first byte selects the form: 81 02 is the two-byte number 258, 00 80 00 the
  // three-byte number 32768.
  const unsigned char b0 = linkage_[at];
  if ((b0 & 0x80) != 0) {
    if (at + 2 > linkage_size_) return std::nullopt;
    offset += 2;
    return static_cast<std::uint32_t>((b0 & 0x7F) << 8 | linkage_[at + 1]);
  }
  if (at + 3 > linkage_size_) return std::nullopt;
  offset += 3;
  return static_cast<std::uint32_t>(b0 << 16 | linkage_[at + 1] << 8 | linkage_[at + 2]);
}

std::optional<TMainDictionary::Children> TMainDictionary::ChildrenOf(const Node& node) const {
  Children children{adm::NodeChildCount(node.word), adm::NodeLink(node.word)};
  if (children.count == 0) {
    if (children.link == adm::kNoLink || children.link >= linkage_size_) return std::nullopt;
    children.count = linkage_[children.link];
    // The link now points past the count byte, at the first child number.
    ++children.link;
  }
  if (children.count == 0) return std::nullopt;
  return children;
}

std::optional<TMainDictionary::Node> TMainDictionary::FindChild(Children children,
                                                                unsigned char byte) const {
  // Node 0 is the root: never anyone's child, so no path can lead back to it.
  if (children.count == 1) {
    if (children.link == 0) return std::nullopt;
    std::optional<Node> child = NodeAt(children.link);
    if (child && adm::NodeByte(child->word) == byte) return child;
    return std::nullopt;
  }
  std::uint32_t offset = children.link;
  for (std::uint32_t i = 0; i < children.count; ++i) {
    const std::optional<std::uint32_t> number = ReadChildNumber(offset);
    if (!number || *number == 0) return std::nullopt;
    std::optional<Node> child = NodeAt(*number);
    // A number outside the tables ends the search as not found; the remaining children are not
    // tried.
    if (!child) return std::nullopt;
    if (adm::NodeByte(child->word) == byte) return child;
  }
  return std::nullopt;
}

// The encoded word must not be empty, as its first byte picks the root entry. Each further round
// consumes at least one byte, so the walk ends even if damaged links form a circle.
bool TMainDictionary::FindWord(const std::string& encoded) const {
  const auto* word = reinterpret_cast<const unsigned char*>(encoded.data());
  const std::size_t length = encoded.size();
  const unsigned char* entry = root_table_.data() + word[0] * adm::kRootEntryBytes;
  if (length == 1) return entry[0] != 0;
  Children children{entry[1], LoadU32(entry + 4)};
  if (children.count == 0) return false;
  std::size_t i = 1;
  while (i < length) {
    const std::optional<Node> node = FindChild(children, word[i]);
    if (!node) return false;
    ++i;
    // The end mark belongs to the node's own byte, before its continuation bytes. If a node holds
    // "a" with continuation "bc", a word may end at "a", but one stopping after "ab" or "abc" is
    // not found.
    if (i == length) return adm::NodeEndsWord(node->word);
    for (int c = 0; c < node->continuation_bytes; ++c, ++i) {
      if (i == length || word[i] != node->continuation[c]) return false;
    }
    const std::optional<Children> next = ChildrenOf(*node);
    if (!next) return false;
    children = *next;
  }
  // The word ended right after continuation bytes, where no word ends.
  return false;
}

bool TMainDictionary::IsWord(const std::string& word) {
  if (!EnsureLoaded()) return false;
  const std::string encoded = TextToCodePage(code_page_, word, adm::kMaxWordBytes);
  // Turned away here because FindWord relies on a first byte.
  if (encoded.empty()) return false;
  return FindWord(encoded);
}

}  // namespace spell
