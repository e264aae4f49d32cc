// The layout of a main dictionary (".adm"): a compressed trie read in place. Shared by the
// reader and by the tool that builds such files. All integers are little-endian.
//
//   offset          size      content
//   0               1024      header block: banner, NUL, rest unused
//   1024            1         N: title length in UTF-16 code units
//   1025            2N+2      title, UTF-16LE, then a UTF-16 NUL
//   1027+2N         4         language (Windows LCID)
//   1031+2N         4         word count (informational)
//   1035+2N         4         node count: below 65535 child numbers take 2 bytes, else the
//                             compact 2- or 3-byte form
//   1039+2N         36        c0..c8: nodes in node tables 0..8
//   T0 = 1075+2N    c0 x 4    node table 0; table k holds nodes of k+4 bytes (a node word and
//                             k continuation bytes), Tk = T(k-1) + c(k-1) x (k+3)
//   L = T8+c8 x 12  4         S: linkage area size
//   L+4             S         linkage area: child number lists
//   L+4+S           2048      root table: 256 entries of 8 bytes by first byte
//   L+4+S+2048      1024      character-set table (loaded, not consulted)
//
// Node word: bits 0-7 the byte, 8-27 the link (0xFFFFF none), 28-30 the child count c,
// bit 31 end of word. c = 1: the link is the child's node number; c = 2..7: the link is a
// linkage offset of c child numbers; c = 0 with a link: the linkage byte at the link counts the
// children and their numbers follow. Nodes are numbered across the tables in order; node 0 is
// the root of the trie and its children are the first bytes' nodes, which carry no
// continuation bytes.
//
// Root entry: byte 0 non-zero when the one-byte word is a word, byte 1 the child count of the
// first byte, bytes 2-3 unused, bytes 4-7 the link (count 1: the child's node number, else a
// linkage offset).
#pragma once

#include <cstddef>
#include <cstdint>

namespace spell::adm {

inline constexpr std::size_t kHeaderBlockBytes = 1024;
inline constexpr int kNodeTables = 9;
inline constexpr int kMaxContinuationBytes = kNodeTables - 1;
inline constexpr std::size_t kRootEntryBytes = 8;
inline constexpr std::size_t kRootTableBytes = 256 * kRootEntryBytes;
inline constexpr std::size_t kCharacterSetBytes = 1024;
inline constexpr std::uint32_t kNoLink = 0xFFFFF;
inline constexpr std::uint32_t kMaxLink = kNoLink - 1;
inline constexpr std::uint32_t kCompactNodeCount = 65535;
inline constexpr std::uint32_t kMaxCompactTwoByteNumber = 0x7FFF;
inline constexpr std::uint32_t kMaxCompactNumber = 0x7FFFFF;
inline constexpr std::size_t kMaxWordBytes = 512;

// Bytes of one node of table k.
inline constexpr std::size_t NodeBytes(int table) { return static_cast<std::size_t>(table) + 4; }

inline constexpr std::uint32_t NodeWord(std::uint8_t byte, std::uint32_t link, std::uint32_t count,
                                        bool end_of_word) {
  return byte | (link & 0xFFFFF) << 8 | (count & 7) << 28 | (end_of_word ? 1u : 0u) << 31;
}
inline constexpr std::uint8_t NodeByte(std::uint32_t word) { return word & 0xFF; }
inline constexpr std::uint32_t NodeLink(std::uint32_t word) { return (word >> 8) & 0xFFFFF; }
inline constexpr std::uint32_t NodeChildCount(std::uint32_t word) { return (word >> 28) & 7; }
inline constexpr bool NodeEndsWord(std::uint32_t word) { return (word >> 31) != 0; }

// Language identifiers (LCID) of the languages the phonetic rules know.
inline constexpr std::uint32_t kLcidEnglishUs = 0x0409;

}  // namespace spell::adm
