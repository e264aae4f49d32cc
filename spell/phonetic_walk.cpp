// The phonetic walk of a main dictionary: every stored word below the first letters of the
// asked word is reduced to its phonetic code, and words whose code and spelling are close
// enough become suggestions.
#include <algorithm>

#include "ansi_text.h"
#include "code_page_text.h"
#include "edit_distance.h"
#include "main_dictionary.h"
#include "phonetics_map.h"
#include "platform/os/code_page.h"

namespace spell {
namespace {

// The result list stops taking words once it holds more than this many.
constexpr std::size_t kMaxSuggestionList = 2500;

bool ListHolds(const std::vector<std::string>& list, const std::string& word) {
  return std::any_of(list.begin(), list.end(),
                     [&word](const std::string& held) { return SameTextIgnoringCase(held, word); });
}

}  // namespace

struct TMainDictionary::WalkState {
  WalkState(const TPhoneticsMap& phonetics, std::vector<std::string>& list)
      : map(phonetics), result(list) {}
  // The prefix, extended in place by the walk; a NUL follows every byte written.
  std::array<char, adm::kMaxWordBytes + 1> buffer{};
  const TPhoneticsMap& map;
  std::vector<std::string>& result;
  std::string asked;
  std::string target_code;
  int target_length = 0;
  // A sound trie is a tree, so a walk meets each node at most once; a damaged file whose links
  // form cycles stops here instead of running on.
  std::uint64_t visits_left = 0;
};

void TMainDictionary::PhoneticSuggestions(const std::string& word, const TPhoneticsMap& map,
                                          std::vector<std::string>& result) {
  WalkState walk(map, result);
  walk.asked = word;
  walk.target_code = map.PhoneticCode(word);
  walk.target_length = static_cast<int>(walk.target_code.size());
  if (walk.target_length < 2) return;
  StartPhoneticWalk(word, walk);

  if (word.empty()) return;
  const std::string lower = AnsiLower(word);
  const auto first = static_cast<unsigned char>(word[0]);
  const auto upper_first = static_cast<char>(os::Cp1252ToUpper(first));
  if (word == lower && upper_first != word[0]) {
    std::string capitalised = word;
    capitalised[0] = upper_first;
    PhoneticSuggestions(capitalised, map, result);
  }
}

void TMainDictionary::StartPhoneticWalk(const std::string& word, WalkState& walk) {
  const auto depth = static_cast<std::size_t>(walk.map.StartDepth());
  if (word.size() <= depth) return;
  WalkPrefix(TextToCodePage(code_page_, word.substr(0, depth), adm::kMaxWordBytes), walk);
}

void TMainDictionary::WalkPrefix(std::string prefix, WalkState& walk) {
  // A prefix that ends inside a node's continuation bytes is shortened until it ends at a node
  // without them; that node's subtree holds the longer prefix's words too.
  while (!prefix.empty()) {
    if (!EnsureLoaded()) return;
    const std::optional<Node> root = NodeAt(0);
    if (!root) return;
    std::optional<Children> children = ChildrenOf(*root);
    if (!children) return;
    bool shortened = false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      const std::optional<Node> child = FindChild(*children, static_cast<unsigned char>(prefix[i]));
      if (!child) return;
      const auto continuation = static_cast<std::size_t>(child->continuation_bytes);
      const std::size_t remaining = prefix.size() - i - 1;
      if (continuation > 0 && remaining <= continuation) {
        prefix.pop_back();
        shortened = true;
        break;
      }
      for (std::size_t c = 0; c < continuation; ++c) {
        if (static_cast<unsigned char>(prefix[i + 1 + c]) != child->continuation[c]) return;
      }
      i += continuation;
      if (i + 1 == prefix.size()) {
        std::copy(prefix.begin(), prefix.end(), walk.buffer.begin());
        walk.visits_left = layout_.total_nodes;
        EnumerateFrom(*child, i, walk);
        return;
      }
      children = ChildrenOf(*child);
      if (!children) return;
    }
    if (!shortened) return;
  }
}

void TMainDictionary::EnumerateFrom(const Node& node, std::size_t write_position,
                                    WalkState& walk) {
  if (walk.visits_left == 0) return;
  --walk.visits_left;
  walk.buffer[write_position] = static_cast<char>(adm::NodeByte(node.word));
  walk.buffer[write_position + 1] = '\0';
  if (adm::NodeEndsWord(node.word) && CandidateFound(walk)) return;

  // Words longer than the buffer are not expected; the descent stops at its end.
  std::size_t next_position = write_position + 1;
  const auto continuation = static_cast<std::size_t>(node.continuation_bytes);
  if (next_position + continuation >= adm::kMaxWordBytes) return;
  std::copy(node.continuation, node.continuation + continuation,
            walk.buffer.begin() + static_cast<std::ptrdiff_t>(next_position));
  next_position += continuation;
  walk.buffer[next_position] = '\0';

  const std::optional<Children> children = ChildrenOf(node);
  if (!children) return;
  if (children->count == 1) {
    if (children->link == 0) return;
    if (const std::optional<Node> child = NodeAt(children->link)) {
      EnumerateFrom(*child, next_position, walk);
    }
    return;
  }
  std::uint32_t offset = children->link;
  for (std::uint32_t i = 0; i < children->count; ++i) {
    const std::optional<std::uint32_t> number = ReadChildNumber(offset);
    if (!number || *number == 0) return;
    const std::optional<Node> child = NodeAt(*number);
    if (!child) return;
    EnumerateFrom(*child, next_position, walk);
    if (walk.visits_left == 0) return;
  }
}

bool TMainDictionary::CandidateFound(WalkState& walk) {
  const std::string candidate = TextFromCodePage(code_page_, walk.buffer.data());
  const std::string code = walk.map.PhoneticCode(candidate);
  const int t = walk.target_length;
  const int d = EditDistance(code, walk.target_code);
  const auto code_length = static_cast<int>(code.size());
  const bool close = code == walk.target_code || (t >= 3 && d <= t - 2) ||
                     (t == 2 && d == 1 && code_length > 2);
  if (!close) return code_length > t;
  if (walk.result.size() > kMaxSuggestionList) return true;
  if (ListHolds(walk.result, candidate)) return false;

  const int e = EditDistance(walk.asked, candidate);
  const auto n = static_cast<int>(candidate.size());
  const bool dropped = e >= n - 1 || (e >= 5 && n < 2 * e + 1) || (e == 4 && n <= 6 && d > 1) ||
                       (e == 4 && d > 2) || (e == 3 && d > 3) || (t == 2 && e > 3);
  if (!dropped) walk.result.push_back(candidate);
  return false;
}

}  // namespace spell
