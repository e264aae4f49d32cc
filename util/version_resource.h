// The version resource of a Windows program file (PE), read without Windows: finding the
// resource in the file, and looking values up in it by sub-block path as the version API does.
// Every offset and length is checked against the bytes that are there; a damaged file gives
// nothing. Program files of this platform (ELF) have no version resource.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// Layout of the parts read (little-endian):
//   DOS header: "MZ" at 0, offset of the PE header u32 at 0x3C
//   PE header: "PE\0\0", then the file header (20 bytes: section count u16 at +2, optional
//     header size u16 at +16), then the optional header (magic u16: 0x10B or 0x20B; data
//     directory count u32 at +92 / +108, directories of RVA u32 and size u32 from +96 / +112;
//     the resources are directory 2), then sections of 40 bytes (virtual size u32 at +8,
//     virtual address u32 at +12, raw size u32 at +16, raw offset u32 at +20)
//   resource directory: named entry count u16 at +12, id entry count u16 at +14, then 8-byte
//     entries (name or id u32, offset u32 whose high bit marks a sub-directory; offsets from
//     the start of the resources); levels: type (16 = version), name, language; the leaf
//     holds the data's RVA u32 and size u32
//   version block: nodes of length u16, value length u16 (characters for text, bytes for
//     binary), type u16 (1 text, 0 binary), a UTF-16 key ending in a zero, padding to 4
//     bytes, the value, padding to 4 bytes, then child nodes, each starting on 4 bytes

// The version block of a program image in memory; nothing without one.
std::optional<std::vector<std::uint8_t>> ExtractVersionResource(std::span<const std::uint8_t> image);

// The version block of a program file; nothing when the file is missing, is not a Windows
// program or has no version resource.
std::optional<std::vector<std::uint8_t>> ReadVersionResourceOfFile(const std::string& path);

struct VersionValue {
  std::span<const std::uint8_t> bytes;
  bool is_text = false;
};

// The value at a sub-block path such as "\VarFileInfo\Translation" or
// "\StringFileInfo\040904b0\ProductName" (keys compared without regard to ASCII case; "\" is
// the root's value). Nothing when a step is missing.
std::optional<VersionValue> QueryVersionValue(std::span<const std::uint8_t> block,
                                              std::string_view subBlock);

// A text value's characters up to the first zero, as Windows-1252 ('?' for what the code page
// lacks).
std::string VersionText(const VersionValue& value);

}  // namespace util
