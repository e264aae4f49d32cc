// A main dictionary: the large read-only word list of one language in an ".adm" file (layout in
// main_dictionary_format.h). Open reads and checks the header; the whole file is mapped
// read-only when a lookup first needs it, and lookups read the node tables in place.
// Nothing is reported: a file that cannot be used is not adopted, and a file that fails its
// checks when mapped leaves the dictionary unloaded, so that no word is found in it. Every
// number read from the mapped file is checked before use. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_dictionary_format.h"

namespace spell {

class ReadOnlyMapping;
class TPhoneticsMap;

class TMainDictionary {
 public:
  TMainDictionary();
  ~TMainDictionary();
  TMainDictionary(const TMainDictionary&) = delete;
  TMainDictionary& operator=(const TMainDictionary&) = delete;

  // Adopts the file when its header is sound; otherwise keeps the previous file name (and is
  // left unloaded).
  void Open(const std::string& file_name);
  void SetLoaded(bool loaded);
  // Whether the word (ANSI text) is in the dictionary; byte for byte, no case folding.
  bool IsWord(const std::string& word);
  void WordFound() { ++found_count_; }

  // Adds words that sound like `word` to result, unless the list holds them already (letter
  // case ignored); at most a little over 2500 words in all.
  void PhoneticSuggestions(const std::string& word, const TPhoneticsMap& map,
                           std::vector<std::string>& result);

  const std::string& FileName() const { return file_name_; }
  bool Loaded() const { return loaded_; }
  const std::string& Title() const { return title_; }
  std::uint32_t Language() const { return language_; }
  std::uint32_t WordCount() const { return word_count_; }
  std::uint32_t NodeCount() const { return node_count_; }
  int MinorVersion() const { return minor_version_; }
  int CodePage() const { return code_page_; }
  int FoundCount() const { return found_count_; }

 private:
  struct Node {
    std::uint32_t word = 0;
    const unsigned char* continuation = nullptr;
    int continuation_bytes = 0;
  };
  // A node's children: count and where their numbers are (or the only child's number).
  struct Children {
    std::uint32_t count = 0;
    std::uint32_t link = 0;
  };
  struct Layout {
    std::array<std::uint32_t, adm::kNodeTables> counts{};
    std::array<std::uint64_t, adm::kNodeTables> table_offsets{};
    std::array<std::uint64_t, adm::kNodeTables> first_numbers{};
    std::uint64_t total_nodes = 0;
    std::uint64_t linkage_size_offset = 0;  // L
  };
  struct WalkState;

  std::optional<Node> NodeAt(std::uint64_t number) const;
  // One child number at a linkage offset; the offset advances by 2 or 3. Nothing when the
  // number would pass the linkage area's end.
  std::optional<std::uint32_t> ReadChildNumber(std::uint32_t& offset) const;
  // The node's children; nothing when the node has none or its count byte lies outside.
  std::optional<Children> ChildrenOf(const Node& node) const;
  // The child among `children` whose byte is `byte`.
  std::optional<Node> FindChild(Children children, unsigned char byte) const;
  bool FindWord(const std::string& encoded) const;
  bool EnsureLoaded();
  void Unload();

  void StartPhoneticWalk(const std::string& word, WalkState& walk);
  void WalkPrefix(std::string prefix, WalkState& walk);
  void EnumerateFrom(const Node& node, std::size_t write_position, WalkState& walk);
  bool CandidateFound(WalkState& walk);

  std::string file_name_;
  bool loaded_ = false;
  std::string title_;
  std::uint32_t language_ = 0;
  std::uint32_t word_count_ = 0;
  std::uint32_t node_count_ = 0;
  int minor_version_ = 0;
  int code_page_ = 65001;
  Layout layout_;
  int found_count_ = 0;

  std::unique_ptr<ReadOnlyMapping> mapping_;
  const unsigned char* linkage_ = nullptr;
  std::uint32_t linkage_size_ = 0;
  std::array<unsigned char, adm::kRootTableBytes> root_table_{};
  std::array<unsigned char, adm::kCharacterSetBytes> character_set_{};
};

}  // namespace spell
