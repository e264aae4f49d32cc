// The main dictionary reader against a hand-assembled file, files from the dictionary compiler
// (both child-number encodings, nodes with eight or more children, both word encodings), the
// built American.adm, and truncated or foreign files.
#include "spell/main_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/code_page.h"

#include "spell/dictionary_banners.h"
#include "spell_test_support.h"
#include "support/temp_dir.h"
#include "tools/dictionary_compiler/adm_writer.h"
#include "tools/dictionary_compiler/word_list.h"

namespace spell {
namespace {

using testing::Le16;
using testing::Le32;
using testing::ReadFileBytes;
using testing::WriteFileBytes;
using testing_support::TempDir;

// Packs one node into 32 bits: the byte in bits 0 to 7, the link in 8 to 27, the child count in 28
// to 30 and the end-of-word flag in bit 31. For example, Node('a', 0, 2, true) gives 0xA0000061.
// Nothing is masked, so a link above 0xFFFFF or a count above 7 would spill into the next field.
// The cast keeps a byte of 0x80 or more from sign-extending.
std::uint32_t Node(char byte, std::uint32_t link, std::uint32_t count, bool end_of_word) {
  return static_cast<unsigned char>(byte) | link << 8 | count << 28 | (end_of_word ? 1u << 31 : 0u);
}

// The words "a", "ab", "abcde" and "ax", laid out by hand. Table 0 holds the root (0), "a" (1),
// the "e" after "abcd" (2) and "x" (3); table 2 holds "b" (4) with the continuation bytes "cd".
// The character-set table is left out: the caller appends one.
std::string HandAssembledWithoutCharacterSet() {
  std::string file(kMainBanner41);
  file.resize(1024, '\0');
  const std::string title = "Hand";
  file += static_cast<char>(title.size());
  for (const char ch : title) file += Le16(static_cast<std::uint16_t>(ch));
  file += Le16(0);
  file += Le32(0x0409) + Le32(4) + Le32(5);
  // A node's table is the number of continuation bytes stored behind it: four nodes have none and
  // one has two. Their sum, 5, is the last number written above.
  const std::uint32_t counts[9] = {4, 0, 1, 0, 0, 0, 0, 0, 0};
  for (const std::uint32_t count : counts) file += Le32(count);
  // With one child the link is that child's node number; with two, as in node 1, it is an offset
  // into the linkage area. Nodes without children carry the link 0xFFFFF.
  file += Le32(Node('\0', 1, 1, false));         // 0: the root, its one child "a"
  file += Le32(Node('a', 0, 2, true));           // 1: children at linkage offset 0
  file += Le32(Node('e', 0xFFFFF, 0, true));     // 2
  file += Le32(Node('x', 0xFFFFF, 0, true));     // 3
  file += Le32(Node('b', 2, 1, true)) + "cd";    // 4: "cd" then its only child, node 2
  // Two 16-bit child numbers make 4 bytes: node 4, "b", then node 3, "x".
  file += Le32(4) + Le16(4) + Le16(3);           // S and the linkage area
  // One 8-byte entry for each of the 256 possible first bytes, so "a" (97) starts at offset 776.
  // Its 1 and 2 agree with the end-of-word flag and child count of node 1; the entries left zero
  // belong to bytes that begin no word.
  std::string root(2048, '\0');
  root['a' * 8] = 1;
  root['a' * 8 + 1] = 2;  // link 0: the list of "a"'s children
  return file + root;
}

class MainDictionaryTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }
  std::string Build(const std::string& name, const std::vector<std::string>& words,
                    adm_build::AdmOptions options = {}) {
    return Write(name, adm_build::BuildAdm(words, options));
  }
  TempDir dir_;
};

TEST_F(MainDictionaryTest, TheCompilerWritesTheHandAssembledLayout) {
  adm_build::AdmOptions options;
  options.title = "Hand";
  // The words come unsorted and "ab" twice, yet the bytes must match: the compiler has to order
  // them and drop the duplicate.
  const std::string built = adm_build::BuildAdm({"abcde", "a", "ax", "ab", "ab"}, options);
  const std::string hand = HandAssembledWithoutCharacterSet();
  ASSERT_EQ(built.size(), hand.size() + 1024);
  EXPECT_EQ(built.substr(0, hand.size()), hand);
}

TEST_F(MainDictionaryTest, LooksUpTheHandAssembledFile) {
  TMainDictionary dictionary;
  dictionary.Open(Write("hand.adm", HandAssembledWithoutCharacterSet() + std::string(1024, '\0')));
  EXPECT_EQ(dictionary.Title(), "Hand");
  EXPECT_EQ(dictionary.Language(), 0x0409u);
  EXPECT_EQ(dictionary.WordCount(), 4u);
  EXPECT_EQ(dictionary.MinorVersion(), 1);
  EXPECT_EQ(dictionary.CodePage(), 65001);
  // The end flag on "b" counts before its continuation bytes, so "ab" is a word while "abc" ends
  // inside "cd" and "abcd" right after it. "abce" differs within "cd", "abcdx" finds no such
  // child, "abcdef" runs on past a leaf, and "b" begins no word although a node holds it.
  struct Row {
    const char* word;
    bool found;
  } rows[] = {
      {"a", true},     {"ab", true},   {"abcde", true}, {"ax", true},   {"abc", false},
      {"abcd", false}, {"abce", false}, {"abcdx", false}, {"abcdef", false}, {"ay", false},
      {"b", false},    {"", false},    {"A", false},    {"aB", false},  {"xb", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(dictionary.IsWord(row.word), row.found);
  }
  EXPECT_TRUE(dictionary.Loaded());
  dictionary.SetLoaded(false);
  EXPECT_FALSE(dictionary.Loaded());
  EXPECT_TRUE(dictionary.IsWord("ax"));  // maps again
}

// Words that make nodes with more than seven children, at the first byte and deeper.
std::vector<std::string> WideWords() {
  std::vector<std::string> words = {"b", "xa"};
  // Ten children are more than the 7 that the three-bit count in a node can hold.
  for (char c = 'a'; c <= 'j'; ++c) {
    words.push_back(std::string("b") + c);
    words.push_back(std::string("xa") + c + "ing");
  }
  return words;
}

TEST_F(MainDictionaryTest, ReadsBothChildNumberEncodingsAndWideNodes) {
  struct Row {
    const char* name;
    std::vector<std::string> words;
    bool compact;
  } rows[] = {
      {"wide, two-byte numbers", WideWords(), false},
      {"wide, compact numbers", WideWords(), true},
  };
  std::vector<std::string> many;  // over 32768 nodes: three-byte compact numbers
  // This gives 14 * 14 * 14 * 14 = 38416 words. Even a node for every prefix, the root included,
  // makes 41371, still below the 65535 checked further down.
  for (char a = 'a'; a < 'a' + 14; ++a)
    for (char b = 'a'; b < 'a' + 14; ++b)
      for (char c = 'a'; c < 'a' + 14; ++c)
        for (char d = 'a'; d < 'a' + 14; ++d) many.push_back({a, b, c, d});
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    adm_build::AdmOptions options;
    options.compact_child_numbers = row.compact;
    TMainDictionary dictionary;
    dictionary.Open(Build("wide.adm", row.words, options));
    // A count of 65535 or more marks the compact encoding here, not the size: these 22 words need
    // far fewer nodes.
    EXPECT_EQ(dictionary.NodeCount() >= 65535, row.compact);
    for (const std::string& word : row.words) EXPECT_TRUE(dictionary.IsWord(word)) << word;
    for (const char* word : {"bk", "xak", "xaakng", "xaain", "ba a", "xb", "bb b"}) {
      EXPECT_FALSE(dictionary.IsWord(word)) << word;
    }
  }
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact);
    adm_build::AdmOptions options;
    options.compact_child_numbers = compact;
    TMainDictionary dictionary;
    dictionary.Open(Build("many.adm", many, options));
    EXPECT_GT(dictionary.NodeCount(), 32768u);
    EXPECT_EQ(dictionary.NodeCount() >= 65535, compact);
    for (const std::string& word : many) ASSERT_TRUE(dictionary.IsWord(word)) << word;
    for (const char* word : {"aaao", "oaaa", "aaa", "aaaaa"}) EXPECT_FALSE(dictionary.IsWord(word));
  }
}

TEST_F(MainDictionaryTest, EachEncodingFindsItsOwnBytes) {
  // The words are in code page 1252, one byte per letter, and both dictionaries are asked with
  // these same bytes. The second one stores UTF-8, so its reader has to convert a word before
  // looking it up.
  const std::vector<std::string> words = {"caf\xE9", "na\xEFve", "plain"};
  adm_build::AdmOptions ansi;
  ansi.minor_version = 0;
  TMainDictionary ansi_dictionary;
  ansi_dictionary.Open(Build("ansi.adm", words, ansi));
  TMainDictionary utf8_dictionary;
  utf8_dictionary.Open(Build("utf8.adm", words));
  EXPECT_EQ(ansi_dictionary.CodePage(), 0);
  EXPECT_EQ(ansi_dictionary.MinorVersion(), 0);
  for (const std::string& word : words) {
    EXPECT_TRUE(ansi_dictionary.IsWord(word)) << word;
    EXPECT_TRUE(utf8_dictionary.IsWord(word)) << word;
  }
  // The UTF-8 bytes of "café" taken as ANSI text are another word.
  EXPECT_FALSE(ansi_dictionary.IsWord("caf\xC3\xA9"));
  EXPECT_FALSE(utf8_dictionary.IsWord("caf\xC3\xA9"));
  EXPECT_FALSE(utf8_dictionary.IsWord(std::string(300, '\xE9')));  // over 512 bytes as UTF-8
}

TEST_F(MainDictionaryTest, RefusesShortAndForeignFilesAndKeepsTheOldOne) {
  const std::string good = Build("good.adm", {"alpha", "beta"});
  std::string foreign = ReadFileBytes(good);
  foreign[10] = '#';
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"exactly the header block", ReadFileBytes(good).substr(0, 1024)},
      {"foreign banner", foreign},
      {"cut in the title", ReadFileBytes(good).substr(0, 1030)},
      {"empty", ""},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    TMainDictionary dictionary;
    dictionary.Open(good);
    // This lookup makes sure the good file is loaded, so the last check shows that a refused Open
    // lets go of the loaded data while the name stays.
    ASSERT_TRUE(dictionary.IsWord("alpha"));
    dictionary.Open(Write("bad.adm", row.bytes));
    EXPECT_EQ(dictionary.FileName(), good);
    EXPECT_FALSE(dictionary.Loaded());
  }
  TMainDictionary missing;
  missing.Open(dir_ / "missing.adm");
  EXPECT_EQ(missing.FileName(), "");
  EXPECT_FALSE(missing.IsWord("alpha"));
}

TEST_F(MainDictionaryTest, ATruncatedFileIsAdoptedButFindsNothing) {
  const std::string bytes = ReadFileBytes(Build("good.adm", {"alpha", "beta", "gamma"}));
  // The file ends with the 2048-byte root table and the 1024-byte character-set table. The cuts
  // take one byte of the last table, all of it, 1976 bytes of the root table as well, or nearly
  // everything behind the header. Losing a single byte is enough to make the lookup fail.
  for (const std::size_t cut : {bytes.size() - 1, bytes.size() - 1024, bytes.size() - 3000,
                                std::size_t{1100}}) {
    SCOPED_TRACE(cut);
    const std::string path = Write("cut.adm", bytes.substr(0, cut));
    TMainDictionary dictionary;
    dictionary.Open(path);
    EXPECT_EQ(dictionary.FileName(), path);
    EXPECT_FALSE(dictionary.IsWord("alpha"));
    EXPECT_FALSE(dictionary.Loaded());
  }
}

TEST_F(MainDictionaryTest, CountsFoundWords) {
  TMainDictionary dictionary;
  dictionary.Open(Build("good.adm", {"alpha"}));
  dictionary.WordFound();
  dictionary.WordFound();
  EXPECT_EQ(dictionary.FoundCount(), 2);
  // The count belongs to the open file, so opening another starts it at 0 again.
  dictionary.Open(Build("other.adm", {"beta"}));
  EXPECT_EQ(dictionary.FoundCount(), 0);
}

#if defined(QVN_AMERICAN_ADM) && defined(QVN_WORD_LIST)

TEST(AmericanDictionaryTest, FindsEveryListedWordAndNoNearMiss) {
  const std::vector<std::string> utf8_words = adm_build::ReadUtf8WordList(QVN_WORD_LIST);
  // Guards the loops below, which would pass over an empty list without complaint.
  ASSERT_GT(utf8_words.size(), 90000u);
  TMainDictionary dictionary;
  dictionary.Open(QVN_AMERICAN_ADM);
  ASSERT_EQ(dictionary.FileName(), QVN_AMERICAN_ADM);
  EXPECT_EQ(dictionary.Language(), 0x0409u);

  std::vector<std::string> ansi_words;
  // IsWord takes single-byte text, while the list is UTF-8.
  for (const std::string& word : utf8_words) ansi_words.push_back(os::Utf8ToCp1252(word));
  std::size_t missing = 0;
  for (const std::string& word : ansi_words) missing += dictionary.IsWord(word) ? 0 : 1;
  EXPECT_EQ(missing, 0u);

  const std::vector<std::string> misses = adm_build::NearMisses(ansi_words);
  std::size_t found = 0;
  for (const std::string& word : misses) found += dictionary.IsWord(word) ? 1 : 0;
  const std::size_t generated = misses.size();
  // Without this minimum, an empty list of near misses would satisfy the next check.
  EXPECT_GE(generated, 50000u);
  EXPECT_EQ(found, 0u);
}

#endif

}  // namespace
}  // namespace spell
