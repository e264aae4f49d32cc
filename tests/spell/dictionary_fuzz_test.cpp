// Mutated and truncated dictionary files fed to both readers: no crash, no out-of-bounds read
// (under the sanitizers), no endless walk, and the invariants of the fuzz steps hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dictionary_fuzz_entry.h"
#include "spell/custom_dictionary.h"
#include "spell_test_support.h"
#include "support/temp_dir.h"
#include "tools/dictionary_compiler/adm_writer.h"

namespace spell {
namespace {

// A whole file as fuzz input: a first byte of 0 takes the rest as it is.
std::vector<std::uint8_t> ToBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.size() + 1, 0);
  std::copy(text.begin(), text.end(), bytes.begin() + 1);
  return bytes;
}

// Flips a few bytes past the header block (or past the banner) and sometimes cuts the end.
std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> input, std::size_t first,
                                 std::mt19937& random) {
  const int flips = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < flips; ++i) {
    const std::size_t at = first + random() % (input.size() - first);
    input[at] = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random());
  }
  if (random() % 5 == 0) input.resize(first + random() % (input.size() - first));
  return input;
}

TEST(DictionaryFuzzTest, MutatedMainDictionariesNeverCrashTheReader) {
  adm_build::AdmOptions compact;
  compact.compact_child_numbers = true;
  const std::vector<std::string> words = {"a", "ab", "alpha", "alphabet", "phone", "photo",
                                          "phoney", "zebra", "zebras", "ba", "bb", "bc", "bd",
                                          "be", "bf", "bg", "bh", "bi", "bj"};
  const std::vector<std::vector<std::uint8_t>> seeds = {
      ToBytes(adm_build::BuildAdm(words, {})), ToBytes(adm_build::BuildAdm(words, compact))};
  std::mt19937 random(20261213);
  for (int round = 0; round < 1200; ++round) {
    const auto& seed = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const std::vector<std::uint8_t> input = Mutate(seed, 1 + 1024, random);
    ASSERT_TRUE(testing::FuzzMainDictionaryOnce(input.data(), input.size())) << round;
  }
}

TEST(DictionaryFuzzTest, MutatedCustomDictionariesNeverCrashTheReader) {
  testing_support::TempDir dir;
  {
    TCustomDictionary seed;
    seed.SetFilename(dir / "seed.adu");
    for (const char* word : {"cat", "dog", "bird"}) seed.AddIgnore(word);
    seed.AddExclude("teh");
    seed.AddAutoCorrect("recieve", "receive");
    seed.RemoveIgnore("dog");
  }
  const std::vector<std::uint8_t> seed = ToBytes(testing::ReadFileBytes(dir / "seed.adu"));
  std::mt19937 random(1213);
  for (int round = 0; round < 1200; ++round) {
    const std::vector<std::uint8_t> input = Mutate(seed, 1 + 139, random);
    ASSERT_TRUE(testing::FuzzCustomDictionaryOnce(input.data(), input.size())) << round;
  }
}

}  // namespace
}  // namespace spell
