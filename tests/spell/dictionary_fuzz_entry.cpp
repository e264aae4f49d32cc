/*
 * Writes the input bytes to a dictionary file, lets a reader open and query it, and reports
 * whether the checked results held. Both steps run in the same order: build the file's bytes,
 * write them, query, then remove the file. The path depends only on the folder, the process id and
 * the extension, so two threads must not run the same step at once in one process.
 */
#include "dictionary_fuzz_entry.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spell/custom_dictionary.h"
#include "spell/dictionary_banners.h"
#include "spell/main_dictionary.h"
#include "spell/main_dictionary_format.h"
#include "spell/phonetics_map.h"

namespace spell::testing {
namespace {

// A file of this process for the bytes; each step overwrites it. Memory-backed where the
// system has such a folder, since the custom dictionary syncs what it writes.
std::string WriteFuzzFile(const char* extension, const std::string& bytes) {
  const std::filesystem::path folder =
      std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                : std::filesystem::temp_directory_path();
  const std::string path = (folder /
                            ("qvn-spell-fuzz-" + std::to_string(::getpid()) + extension))
                               .string();
  // The stream closes when the function returns, so the bytes have left its buffer before the
  // caller opens the path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The first byte chooses what goes before the rest: 1 or 2 a sound header of version 4.1 or
// 4.0, anything else nothing, so that the fuzzer reaches past the banner checks.
std::string FileBytes(const std::uint8_t* data, std::size_t size, std::string_view head41,
                      std::string_view head40) {
  // Keeps size - 1 below from wrapping round to a huge length, and data[0] from being read when
  // there is no first byte; an empty input gives an empty file.
  if (size == 0) return {};
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0]) {
    case 1:
      return std::string(head41) + rest;
    case 2:
      return std::string(head40) + rest;
    default:
      return rest;
  }
}

std::string MainHeaderBlock(std::string_view banner) {
  std::string block(banner);
  // The zero padding puts the fuzzed bytes right behind the full header block instead of inside
  // it.
  block.resize(adm::kHeaderBlockBytes, '\0');
  return block;
}

}  // namespace

bool FuzzMainDictionaryOnce(const std::uint8_t* data, std::size_t size) {
  static const std::string head41 = MainHeaderBlock(kMainBanner41);
  static const std::string head40 = MainHeaderBlock(kMainBanner40);
  const std::string path = WriteFuzzFile(".adm", FileBytes(data, size, head41, head40));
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
  // The two bytes are appended as single characters, since a C string literal would end at its
  // zero byte.
  static const std::string head41 = std::string(kUserBanner41) + '\0' + '\x1A';
  static const std::string head40 = std::string(kUserBanner40) + '\0' + '\x1A';
  const std::string path = WriteFuzzFile(".adu", FileBytes(data, size, head41, head40));
  bool sound = true;
  {
    TCustomDictionary dictionary;
    dictionary.SetFilename(path);
    const int ignored = dictionary.GetIgnoreCount();
    for (int i = 0; i < ignored; ++i) sound = sound && !dictionary.GetIgnoreWord(i).empty();
    std::string word, replacement;
    for (int i = 0; i < dictionary.GetAutoCorrectCount(); ++i) dictionary.GetAutoCorrectPair(i, word, replacement);
    (void)dictionary.IsExcluded("cat");
    // The state is checked only when the call returns true; a refused change proves nothing.
    if (dictionary.AddIgnore("fuzzed")) sound = sound && dictionary.IsIgnored("fuzzed");
    if (dictionary.RemoveIgnore("cat")) sound = sound && !dictionary.IsIgnored("cat");
  }  // flushed here; a damaged file was first moved aside
  std::filesystem::remove(path);
  // Removing a file that isn't there is no error, so it doesn't matter here whether one was moved
  // aside.
  std::filesystem::remove(path + ".damaged1");
  return sound;
}

}  // namespace spell::testing
