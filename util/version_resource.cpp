/*
 * Finds the version block inside a Windows program file and reads single values out of it, without
 * any Windows call. ExtractVersionResource walks from the file headers through the section table
 * and three levels of resource directories to the raw block; ReadVersionResourceOfFile does the
 * same for a file on disk. QueryVersionValue then descends the block's tree of nodes by key, and
 * VersionText turns a value found there into Cp1252 text. Offsets are 64-bit and checked against
 * the data before use, so damaged input ends in an empty result.
 */
#include "util/version_resource.h"

#include <fstream>
#include <iterator>

#include "platform/classlib/byte_view.h"
#include "platform/os/code_page.h"
#include "platform/os/files.h"

namespace util {
namespace {

constexpr std::uint32_t kResourceTypeVersion = 16;
// Set in an entry's offset field when it leads to a further directory, clear when it leads to a
// data entry; it must be masked off before the offset is used.
constexpr std::uint32_t kSubDirectoryFlag = 0x80000000u;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
// Version blocks are small; anything larger is damage.
constexpr std::uint32_t kMaxVersionBlockBytes = 1u << 20;
constexpr std::int64_t kMaxProgramFileBytes = std::int64_t{512} << 20;


struct Section {
  std::uint32_t virtual_address;
  std::uint32_t virtual_size;
  std::uint32_t raw_offset;
  std::uint32_t raw_size;
};

// The file offset of an RVA that falls into a section's raw data.
std::optional<std::uint64_t> FileOffsetOf(const std::vector<Section>& sections, std::uint32_t rva) {
  for (const Section& section : sections) {
    if (rva < section.virtual_address) continue;
    // With a section at address 0x2000 and raw offset 0x600, RVA 0x2010 is 0x10 into it and lies
    // at file offset 0x610.
    const std::uint64_t into = rva - section.virtual_address;
    // The raw size is the bound because only those bytes exist in the file; a section can be
    // larger in memory.
    if (into < section.raw_size) return std::uint64_t{section.raw_offset} + into;
  }
  return std::nullopt;
}

// The offset field of a directory's entry: the one with the id, or the first entry when id is
// empty. Offsets are relative to the resources' start.
std::optional<std::uint32_t> DirectoryEntry(const classlib::ByteView& in, std::uint64_t resources,
                                            std::uint32_t directory,
                                            std::optional<std::uint32_t> id) {
  const std::uint64_t at = resources + directory;
  if (!in.Has(at, 16)) return std::nullopt;
  const std::uint32_t named = in.U16(at + 12);
  const std::uint32_t ids = in.U16(at + 14);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::uint64_t entry = at + 16 + std::uint64_t{i} * 8;
    if (!in.Has(entry, 8)) return std::nullopt;
    // Named entries come before those with ids, and their first field is not an id, so the
    // comparison starts at index named.
    if (!id || (i >= named && in.U32(entry) == *id)) return in.U32(entry + 4);
  }
  return std::nullopt;
}

std::uint64_t Align4(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

// The node's children fill the range from children_begin to end; the two are equal when it has
// none.
struct Node {
  std::u16string key;
  VersionValue value;
  std::uint64_t children_begin = 0;
  std::uint64_t end = 0;
};

// A node is three 16-bit fields (total length, value length, type), a zero-terminated UTF-16 key,
// the value and the children, with value and children aligned to 4 bytes. The limit is the
// parent's end, so a child cannot reach beyond its parent.
std::optional<Node> ParseNode(const classlib::ByteView& in, std::uint64_t offset, std::uint64_t limit) {
  if (!in.Has(offset, 6) || offset + 6 > limit) return std::nullopt;
  const std::uint32_t length = in.U16(offset);
  if (length < 6 || offset + length > limit) return std::nullopt;
  Node node;
  node.end = offset + length;
  const std::uint32_t value_length = in.U16(offset + 2);
  node.value.is_text = in.U16(offset + 4) == 1;
  std::uint64_t at = offset + 6;
  while (true) {
    if (at + 2 > node.end) return std::nullopt;
    const auto unit = static_cast<char16_t>(in.U16(at));
    at += 2;
    if (unit == 0) break;
    node.key += unit;
  }
  // Padding may point past a node that ends right after its key. Without the clamp the unsigned
  // subtraction below would wrap to a huge size.
  at = std::min(Align4(at), node.end);
  // A text's length is taken in UTF-16 units, so 5 means 10 bytes; a binary length is already in
  // bytes.
  std::uint64_t value_bytes = node.value.is_text ? std::uint64_t{value_length} * 2 : value_length;
  value_bytes = std::min(value_bytes, node.end - at);  // writers disagree on the unit; stay inside
  node.value.bytes = in.Slice(at, value_bytes);
  node.children_begin = std::min(Align4(at + value_bytes), node.end);
  return node;
}

bool SameKey(const std::u16string& key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Only A to Z are folded, so other letters must match exactly.
    const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(key[i]) != lower(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ExtractVersionResource(std::span<const std::uint8_t> image) {
  const classlib::ByteView in(image);
  if (!in.Has(0, 0x40) || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
  const std::uint64_t pe = in.U32(0x3C);
  if (!in.Has(pe, 24) || in.U32(pe) != 0x00004550) return std::nullopt;
  const std::uint32_t section_count = in.U16(pe + 6);
  const std::uint32_t optional_size = in.U16(pe + 20);
  const std::uint64_t optional = pe + 24;
  if (!in.Has(optional, optional_size) || optional_size < 2) return std::nullopt;
  const std::uint32_t magic = in.U16(optional);
  // The magic tells 64-bit (0x20B) from 32-bit (0x10B) headers, which hold the directory count at
  // different places. The resource entry follows at count_at + 4 + 16, which is 128 or 112. Zero
  // marks an unknown format.
  const std::uint64_t count_at = magic == 0x20B ? 108 : magic == 0x10B ? 92 : 0;
  if (count_at == 0 || optional_size < count_at + 4) return std::nullopt;
  const std::uint32_t directory_count = in.U32(optional + count_at);
  const std::uint64_t directory = optional + count_at + 4 + kResourceDirectoryIndex * 8;
  if (directory_count <= kResourceDirectoryIndex || directory + 8 > optional + optional_size) {
    return std::nullopt;
  }
  const std::uint32_t resources_rva = in.U32(directory);

  std::vector<Section> sections;
  const std::uint64_t table = optional + optional_size;
  for (std::uint32_t i = 0; i < section_count; ++i) {
    const std::uint64_t at = table + std::uint64_t{i} * 40;
    if (!in.Has(at, 40)) return std::nullopt;
    // The header stores each size before its address, so the reads are swapped here to match the
    // field order of Section.
    sections.push_back({in.U32(at + 12), in.U32(at + 8), in.U32(at + 20), in.U32(at + 16)});
  }
  const auto resources = FileOffsetOf(sections, resources_rva);
  if (!resources || resources_rva == 0) return std::nullopt;

  // Type, then the first name, then the first language; the last one must be a leaf.
  const auto by_type = DirectoryEntry(in, *resources, 0, kResourceTypeVersion);
  if (!by_type || (*by_type & kSubDirectoryFlag) == 0) return std::nullopt;
  const auto by_name = DirectoryEntry(in, *resources, *by_type & ~kSubDirectoryFlag, std::nullopt);
  if (!by_name || (*by_name & kSubDirectoryFlag) == 0) return std::nullopt;
  const auto leaf = DirectoryEntry(in, *resources, *by_name & ~kSubDirectoryFlag, std::nullopt);
  if (!leaf || (*leaf & kSubDirectoryFlag) != 0 || !in.Has(*resources + *leaf, 8)) {
    return std::nullopt;
  }
  // Directory offsets count from the start of the resources, but the data entry holds an RVA,
  // which has to go through the section table again.
  const std::uint32_t data_rva = in.U32(*resources + *leaf);
  const std::uint32_t data_size = in.U32(*resources + *leaf + 4);
  const auto data = FileOffsetOf(sections, data_rva);
  if (!data || data_size == 0 || data_size > kMaxVersionBlockBytes || !in.Has(*data, data_size)) {
    return std::nullopt;
  }
  const auto block = in.Slice(*data, data_size);
  // The block is copied out, so the result does not depend on the image staying alive.
  return std::vector<std::uint8_t>(block.begin(), block.end());
}

std::optional<std::vector<std::uint8_t>> ReadVersionResourceOfFile(const std::string& path) {
  const auto status = os::QueryFile(path);
  // The size is checked before anything is read, since the whole file is loaded into memory below.
  if (!status || status->is_directory || status->size_bytes > kMaxProgramFileBytes) {
    return std::nullopt;
  }
  std::ifstream in(os::ToNativePath(path), std::ios::binary);
  char magic[2] = {};
  // Two bytes are enough to turn away other kinds of file before the full read.
  if (!in.read(magic, 2) || magic[0] != 'M' || magic[1] != 'Z') return std::nullopt;
  in.seekg(0);
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return ExtractVersionResource(image);
}

std::optional<VersionValue> QueryVersionValue(std::span<const std::uint8_t> block,
                                              std::string_view subBlock) {
  const classlib::ByteView in(block);
  auto node = ParseNode(in, 0, in.size());
  while (node && !subBlock.empty()) {
    const std::size_t slash = subBlock.find('\\');
    const std::string_view step = subBlock.substr(0, slash);
    subBlock = slash == std::string_view::npos ? std::string_view() : subBlock.substr(slash + 1);
    // Empty steps are skipped, so a leading backslash does no harm and "\" alone yields the root's
    // value.
    if (step.empty()) continue;
    std::optional<Node> found;
    for (std::uint64_t at = node->children_begin; at < node->end;) {
      auto child = ParseNode(in, at, node->end);
      // The siblings can only be found through this child's length, so an unreadable child ends
      // the search on this level.
      if (!child) break;
      if (SameKey(child->key, step)) {
        found = std::move(child);
        break;
      }
      // A parsed node is at least 6 bytes long, so the position always moves forward.
      at = Align4(child->end);
    }
    // Without a match this empties node, which ends the loop and gives an empty result.
    node = std::move(found);
  }
  if (!node) return std::nullopt;
  return node->value;
}

std::string VersionText(const VersionValue& value) {
  std::string text;
  const classlib::ByteView in(value.bytes);
  for (std::uint64_t at = 0; at + 2 <= in.size(); at += 2) {
    char32_t unit = in.U16(at);
    if (unit == 0) break;
    if (unit >= 0xD800 && unit < 0xDC00 && at + 4 <= in.size()) {
      const char32_t low = in.U16(at + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // A surrogate pair becomes one code point: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200
        // = 0x1F600. The extra step skips the low half.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    text += os::CodePointToCp1252(unit);
  }
  return text;
}

}  // namespace util
