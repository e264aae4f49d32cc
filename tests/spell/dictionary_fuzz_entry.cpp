#include "dictionary_fuzz_entry.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "spell/custom_dictionary.h"
#include "spell/main_dictionary.h"
#include "spell/phonetics_map.h"

namespace spell::testing {
namespace {

// A file of this process for the bytes; each step overwrites it. Memory-backed where the
// system has such a folder, since the custom dictionary syncs what it writes.
std::string WriteFuzzFile(const char* extension, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                : std::filesystem::temp_directory_path();
  const std::string path = (folder /
                            ("qvn-spell-fuzz-" + std::to_string(::getpid()) + extension))
                               .string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace

bool FuzzMainDictionaryOnce(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteFuzzFile(".adm", data, size);
  TMainDictionary dictionary;
  dictionary.Open(path);
  for (const char* word : {"a", "ab", "alpha", "abcde", "phone", "zebra", "x"}) {
    (void)dictionary.IsWord(word);
  }
  static const std::unique_ptr<TPhoneticsMap> map = [] {
    auto english = std::make_unique<TPhoneticsMap>();
    english->SetLanguage(0x0409);
    return english;
  }();
  std::vector<std::string> result;
  dictionary.PhoneticSuggestions("phome", *map, result);
  dictionary.PhoneticSuggestions("alpah", *map, result);
  std::filesystem::remove(path);
  return result.size() <= 2502;
}

bool FuzzCustomDictionaryOnce(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteFuzzFile(".adu", data, size);
  bool sound = true;
  {
    TCustomDictionary dictionary;
    dictionary.SetFilename(path);
    const int ignored = dictionary.GetIgnoreCount();
    for (int i = 0; i < ignored; ++i) sound = sound && !dictionary.GetIgnoreWord(i).empty();
    std::string word, replacement;
    for (int i = 0; i < dictionary.GetAutoCorrectCount(); ++i) dictionary.GetAutoCorrectPair(i, word, replacement);
    (void)dictionary.IsExcluded("cat");
    if (dictionary.AddIgnore("fuzzed")) sound = sound && dictionary.IsIgnored("fuzzed");
    if (dictionary.RemoveIgnore("cat")) sound = sound && !dictionary.IsIgnored("cat");
  }  // flushed here
  std::filesystem::remove(path);
  return sound;
}

}  // namespace spell::testing
