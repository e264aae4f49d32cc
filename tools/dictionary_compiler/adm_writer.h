// Builds a main dictionary file (".adm") from a word list: the trie, its compression into
// nodes with continuation bytes, the node tables, the linkage area and the root table, laid out
// exactly as the reader expects (node 0 the root, first-byte nodes without continuation bytes,
// every link and child number in range). Not part of the program: the build runs it to make
// the shipped dictionaries, and tests use it to make small ones.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace adm_build {

struct AdmOptions {
  int minor_version = 1;           // 1: words stored as UTF-8 (format 4.1); 0: ANSI (4.0)
  std::string title;               // ANSI text, at most 255 UTF-16 code units
  std::uint32_t language = 0x0409; // Windows LCID
  // Writes a node count of at least 65535 so that child numbers take the compact 2- or 3-byte
  // form even in a small dictionary.
  bool compact_child_numbers = false;
};

// Raised when the words do not fit the format's limits (too many nodes, linkage area too large).
class AdmLayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AdmStatistics {
  std::uint32_t words = 0;
  std::uint32_t nodes = 0;
  std::uint32_t linkage_bytes = 0;
};

// The file's bytes. Words are ANSI text; empty ones, ones with a NUL and ones longer than 512
// bytes in the dictionary's encoding are left out, duplicates count once.
std::string BuildAdm(const std::vector<std::string>& words, const AdmOptions& options,
                     AdmStatistics* statistics = nullptr);

}  // namespace adm_build
