/*
 * Turns a word list into the bytes of a dictionary file, wholly in memory. BuildAdm encodes, sorts
 * and deduplicates the words, BuildTrie makes a byte trie of them, and CompressTrie folds the trie
 * into file nodes. The nodes are then numbered, and only after that can child links be written,
 * since a link holds the number of a node that comes later in the walk. Vectors are tied together
 * by index: trie indices, positions in the node vector and file numbers are three different
 * things, and out_of_trie leads from the first to the second.
 */
#include "adm_writer.h"

#include <algorithm>
#include <array>

#include "platform/os/code_page.h"
#include "spell/code_page_text.h"
#include "spell/dictionary_banners.h"
#include "spell/little_endian.h"
#include "spell/main_dictionary_format.h"

namespace adm_build {
namespace {

namespace adm = spell::adm;

// One byte of one or more words. Children are indices into the trie vector rather than pointers,
// so they stay valid when the vector grows.
struct TrieNode {
  unsigned char byte = 0;
  bool end_of_word = false;
  std::vector<std::uint32_t> children;  // ascending bytes
};

// One node of the file: a trie node, the continuation bytes absorbed after it, and the trie
// nodes that start its children.
struct OutNode {
  // The trie node whose byte and word-end flag go into the node word.
  std::uint32_t trie_index = 0;
  std::string continuation;
  std::uint32_t children_of = 0;  // the trie node whose children are this node's children
  std::uint32_t number = 0;
};

// Index 0 is the root and stands for no byte. The words must be in ascending byte order: "car",
// "cat" share the nodes for "c" and "a", but an unsorted list would give the same byte two sibling
// nodes.
std::vector<TrieNode> BuildTrie(const std::vector<std::string>& sorted_words) {
  std::vector<TrieNode> trie(1);
  for (const std::string& word : sorted_words) {
    std::uint32_t at = 0;
    for (const char ch : word) {
      const auto byte = static_cast<unsigned char>(ch);
      // Sorted input: a child for this byte, if any, is the last one added.
      std::vector<std::uint32_t>& children = trie[at].children;
      if (!children.empty() && trie[children.back()].byte == byte) {
        at = children.back();
      } else {
        const auto next = static_cast<std::uint32_t>(trie.size());
        trie[at].children.push_back(next);
        // This may move the whole vector and leave the reference `children` dangling, so the child
        // is linked first and the reference is not used afterwards.
        trie.push_back(TrieNode{byte, false, {}});
        at = next;
      }
    }
    trie[at].end_of_word = true;
  }
  return trie;
}

// Splits the trie into file nodes, depth first. A path with exactly one way on and no word end
// folds into continuation bytes, at most eight; first-byte nodes keep none.
std::vector<OutNode> CompressTrie(const std::vector<TrieNode>& trie,
                                  std::vector<std::uint32_t>& out_of_trie) {
  std::vector<OutNode> out;
  out_of_trie.assign(trie.size(), 0);
  // Depth counts the bytes from the root: 0 is the root itself, 1 a first byte.
  struct Pending {
    std::uint32_t trie_index;
    int depth;
  };
  std::vector<Pending> stack = {{0, 0}};
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    OutNode node{pending.trie_index, {}, pending.trie_index, 0};
    // For the single word "cart", the node for "a" (depth 2) absorbs "r" and stops there, because
    // "t" ends a word and needs a node of its own to carry the flag. children_of then names the
    // trie node of "r", whose child is "t".
    if (pending.depth >= 2) {
      std::uint32_t at = pending.trie_index;
      while (node.continuation.size() < static_cast<std::size_t>(adm::kMaxContinuationBytes) &&
             trie[at].children.size() == 1 && !trie[trie[at].children[0]].end_of_word) {
        at = trie[at].children[0];
        node.continuation += static_cast<char>(trie[at].byte);
      }
      node.children_of = at;
    }
    // Absorbed trie nodes keep the 0 from the assign above. Lookups are made only for first bytes
    // and for children of a children_of node, and these start file nodes.
    out_of_trie[pending.trie_index] = static_cast<std::uint32_t>(out.size());
    out.push_back(node);
    const std::vector<std::uint32_t>& children = trie[node.children_of].children;
    // Pushed in reverse so that the stack gives the children back in ascending byte order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.push_back({*it, pending.depth + 1});
    }
  }
  return out;
}

// Collects the child lists of nodes with several children. The number format is fixed at
// construction, because one file uses one format throughout.
class LinkageWriter {
 public:
  explicit LinkageWriter(bool compact) : compact_(compact) {}

  void AppendNumber(std::uint32_t number) {
    if (!compact_) {
      // BuildAdm switches to the compact form from kCompactNodeCount nodes on, so numbers written
      // here fit 16 bits.
      spell::AppendU16(bytes_, static_cast<std::uint16_t>(number));
    } else if (number <= adm::kMaxCompactTwoByteNumber) {
      // High byte first, with the top bit marking the two-byte form: 300 (0x012C) becomes 81 2C.
      bytes_ += static_cast<char>(0x80 | number >> 8);
      bytes_ += static_cast<char>(number & 0xFF);
    } else {
      // Three bytes, high byte first: 70000 (0x011170) becomes 01 11 70. The limit BuildAdm puts
      // on the node count keeps the number in range.
      bytes_ += static_cast<char>(number >> 16);
      bytes_ += static_cast<char>((number >> 8) & 0xFF);
      bytes_ += static_cast<char>(number & 0xFF);
    }
  }
  void AppendByte(std::uint32_t value) { bytes_ += static_cast<char>(value); }
  std::uint32_t Offset() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const std::string& Bytes() const { return bytes_; }

 private:
  bool compact_;
  std::string bytes_;
};

// Each ANSI byte gives one 16-bit unit, so the byte length of the result is twice the number of
// characters.
std::string EncodeTitle(const std::string& title) {
  std::string units;
  for (const char ch : title) {
    spell::AppendU16(units, static_cast<std::uint16_t>(
                                os::Cp1252ToCodePoint(static_cast<unsigned char>(ch))));
  }
  return units;
}

// Per byte value: its upper-case and lower-case forms, whether it is a letter, and 0.
std::string CharacterSetTable() {
  std::string table;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    const unsigned char upper = os::Cp1252ToUpper(b);
    const unsigned char lower = os::Cp1252ToLower(b);
    table += static_cast<char>(upper);
    table += static_cast<char>(lower);
    // A byte counts as a letter only if its two case forms differ: "A" gives "A", "a", 1, 0 and
    // "7" gives "7", "7", 0, 0.
    table += static_cast<char>(upper != lower ? 1 : 0);
    table += '\0';
  }
  return table;
}

}  // namespace

std::string BuildAdm(const std::vector<std::string>& words, const AdmOptions& options,
                     AdmStatistics* statistics) {
  const int code_page = options.minor_version >= 1 ? spell::kUtf8CodePage : spell::kAnsiCodePage;
  std::vector<std::string> encoded;
  encoded.reserve(words.size());
  for (const std::string& word : words) {
    if (word.empty() || word.find('\0') != std::string::npos) continue;
    std::string bytes = spell::TextToCodePage(code_page, word, adm::kMaxWordBytes);
    // In ANSI a changed length means the word did not convert byte for byte, and it is left out.
    // UTF-8 may lengthen a word, so there only an empty result is dropped.
    if (bytes.size() == word.size() || code_page == spell::kUtf8CodePage) {
      if (!bytes.empty()) encoded.push_back(std::move(bytes));
    }
  }
  // Sorting has to follow the encoding, as the orders differ: the euro sign comes before "é" in
  // Windows-1252 (80, E9) but after it in UTF-8 (E2, C3). BuildTrie needs the order of the encoded
  // bytes.
  std::sort(encoded.begin(), encoded.end());
  encoded.erase(std::unique(encoded.begin(), encoded.end()), encoded.end());

  const std::vector<TrieNode> trie = BuildTrie(encoded);
  std::vector<std::uint32_t> out_of_trie;
  std::vector<OutNode> nodes = CompressTrie(trie, out_of_trie);

  // Numbers go table by table, fewest continuation bytes first; the root stays node 0.
  std::array<std::uint32_t, adm::kNodeTables> counts{};
  for (const OutNode& node : nodes) ++counts[node.continuation.size()];
  std::array<std::uint32_t, adm::kNodeTables> next_number{};
  // Each table starts where the one before it ends: counts of 5, 2 and 1 give first numbers 0, 5
  // and 7. The root is first in the walk and has no continuation bytes, so it gets 0.
  for (int k = 1; k < adm::kNodeTables; ++k) next_number[k] = next_number[k - 1] + counts[k - 1];
  for (OutNode& node : nodes) node.number = next_number[node.continuation.size()]++;
  const auto total_nodes = static_cast<std::uint32_t>(nodes.size());
  // A lone child's number is stored in the link field itself, so numbers must fit that field.
  if (total_nodes > adm::kMaxLink) throw AdmLayoutError("too many nodes for the dictionary format");

  const bool compact = options.compact_child_numbers || total_nodes >= adm::kCompactNodeCount;
  if (compact && total_nodes > adm::kMaxCompactNumber + 1) {
    throw AdmLayoutError("too many nodes for compact child numbers");
  }
  LinkageWriter linkage(compact);
  std::vector<std::uint32_t> node_words(nodes.size());
  std::vector<std::uint32_t> list_offsets(nodes.size(), 0);  // where the child numbers begin
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const OutNode& node = nodes[i];
    const std::vector<std::uint32_t>& children = trie[node.children_of].children;
    std::uint32_t link = adm::kNoLink;
    std::uint32_t count = 0;
    // One child needs no list: the link is the child's number. With several, the link is an offset
    // into the linkage area, and the count tells the two cases apart.
    if (children.size() == 1) {
      count = 1;
      link = nodes[out_of_trie[children[0]]].number;
    } else if (!children.empty()) {
      // Up to seven children are counted in the node word. Nine children give count 0 and a
      // leading byte 9 before the numbers; link points at that byte, while list_offsets points
      // past it.
      count = children.size() <= 7 ? static_cast<std::uint32_t>(children.size()) : 0;
      link = linkage.Offset();
      if (count == 0) linkage.AppendByte(static_cast<std::uint32_t>(children.size()));
      list_offsets[i] = linkage.Offset();
      for (const std::uint32_t child : children) linkage.AppendNumber(nodes[out_of_trie[child]].number);
      if (link > adm::kMaxLink) throw AdmLayoutError("the linkage area is too large");
    }
    const TrieNode& own = trie[node.trie_index];
    node_words[i] = adm::NodeWord(i == 0 ? 0 : own.byte, link, count, own.end_of_word);
  }

  // One entry per possible first byte; bytes that start no word keep an entry of zeros.
  std::string root_table(adm::kRootTableBytes, '\0');
  for (const std::uint32_t first : trie[0].children) {
    const std::size_t index = out_of_trie[first];
    const std::vector<std::uint32_t>& children = trie[first].children;
    char* entry = root_table.data() + trie[first].byte * adm::kRootEntryBytes;
    entry[0] = trie[first].end_of_word ? 1 : 0;
    // Words hold no NUL, so at most 255 different bytes can follow and the count fits one byte.
    entry[1] = static_cast<char>(children.size());
    std::uint32_t link = 0;
    if (children.size() == 1) link = nodes[out_of_trie[children[0]]].number;
    // The entry has its own child count, so it points straight at the numbers and skips a leading
    // count byte.
    if (children.size() > 1) link = list_offsets[index];
    std::string link_bytes;
    spell::AppendU32(link_bytes, link);
    std::copy(link_bytes.begin(), link_bytes.end(), entry + 4);
  }

  std::string file((options.minor_version >= 1) ? spell::kMainBanner41 : spell::kMainBanner40);
  file.resize(adm::kHeaderBlockBytes, '\0');
  const std::string title = EncodeTitle(options.title.substr(0, 255));
  file += static_cast<char>(title.size() / 2);
  file += title;
  spell::AppendU16(file, 0);
  spell::AppendU32(file, options.language);
  spell::AppendU32(file, static_cast<std::uint32_t>(encoded.size()));
  spell::AppendU32(file, options.compact_child_numbers
                             ? std::max(total_nodes, adm::kCompactNodeCount)
                             : total_nodes);
  for (const std::uint32_t count : counts) spell::AppendU32(file, count);
  std::vector<std::size_t> order(nodes.size());
  // Inverts the numbering, since nodes were made depth first but are written by number. Each table
  // then holds records of one size, four bytes plus its continuation length.
  for (std::size_t i = 0; i < nodes.size(); ++i) order[nodes[i].number] = i;
  for (const std::size_t i : order) {
    spell::AppendU32(file, node_words[i]);
    file += nodes[i].continuation;
  }
  spell::AppendU32(file, linkage.Offset());
  file += linkage.Bytes();
  file += root_table;
  file += CharacterSetTable();

  if (statistics) *statistics = {static_cast<std::uint32_t>(encoded.size()), total_nodes, linkage.Offset()};
  return file;
}

}  // namespace adm_build
