/*
 * Reads word lists and derives wrong spellings from them by single edits. Both generators are
 * repeatable: NearMisses computes position and letter from the word's index, and
 * SingleEditMisspellings draws from a seeded generator. Each filters its results, so the output
 * can be shorter than the input or the count asked for.
 */
#include "word_list.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unordered_set>

namespace adm_build {

std::vector<std::string> ReadUtf8WordList(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the word list " + path);
  std::vector<std::string> words;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) words.push_back(line);
  }
  return words;
}

std::vector<std::string> NearMisses(const std::vector<std::string>& words) {
  const std::unordered_set<std::string> listed(words.begin(), words.end());
  std::vector<std::string> misses;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    // The position may equal the length, which only the insertion can use; a change or drop there
    // leaves the word as it was, and the listed test below discards it. For "cat" at index 1,
    // position 3 and letter "l" give "catl".
    const std::size_t at = (i * 7) % (word.size() + 1);
    const char letter = static_cast<char>('a' + (i * 11) % 26);
    switch (i % 3) {
      case 0:
        if (at < word.size()) word[at] = letter;
        break;
      case 1:
        word.insert(at, 1, letter);
        break;
      default:
        if (at < word.size()) word.erase(at, 1);
        break;
    }
    if (!word.empty() && listed.count(word) == 0) misses.push_back(std::move(word));
  }
  return misses;
}

std::vector<std::pair<std::string, std::string>> SingleEditMisspellings(
    const std::vector<std::string>& words, const std::function<bool(const std::string&)>& is_word,
    std::size_t count, std::uint32_t seed) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (words.empty()) return pairs;
  std::mt19937 random(seed);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Attempts are capped at four per listed word, so a list with few suitable words ends with fewer
  // pairs instead of looping forever.
  for (std::size_t i = 0; pairs.size() < count && i < words.size() * 4; ++i) {
    const std::string& word = words[random() % words.size()];
    if (word.size() < 4 || word.size() > 10 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      continue;
    }
    std::string wrong = word;
    // Stops one short of the last letter so that at + 1 exists for the swap.
    const std::size_t at = random() % (word.size() - 1);
    // The edit follows the pairs kept, not the attempts, so a rejected draw is retried with the
    // same kind of edit and the kinds stay balanced.
    switch (pairs.size() % 4) {
      case 0: std::swap(wrong[at], wrong[at + 1]); break;
      case 1: wrong.erase(at, 1); break;
      case 2: wrong[at] = letters[random() % 26]; break;
      default: wrong.insert(at, 1, letters[random() % 26]); break;
    }
    // Swapping two equal letters, or drawing the letter already there, gives the word back.
    if (wrong != word && !is_word(wrong)) pairs.emplace_back(wrong, word);
  }
  return pairs;
}

}  // namespace adm_build
