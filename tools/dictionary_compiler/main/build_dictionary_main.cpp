// qvn_build_dictionary: makes a main dictionary (".adm") from a UTF-8 word list, one word a
// line. Used by the build to make the shipped dictionaries.
//
//   qvn_build_dictionary [--ansi] [--title TEXT] [--language LCID] WORD_LIST OUTPUT
//
// --ansi writes format 4.0 with Windows-1252 words instead of 4.1 with UTF-8.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/os/code_page.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "tools/dictionary_compiler/adm_writer.h"
#include "tools/dictionary_compiler/word_list.h"

namespace {

int Usage() {
  std::cerr << "usage: qvn_build_dictionary [--ansi] [--title TEXT] [--language LCID] "
               "WORD_LIST OUTPUT\n";
  return 2;
}

// BuildAdm takes ANSI words whichever format it writes, so the UTF-8 list is converted here even
// for a UTF-8 dictionary.
std::vector<std::string> AnsiWords(const std::string& path) {
  std::vector<std::string> words = adm_build::ReadUtf8WordList(path);
  for (std::string& word : words) word = os::Utf8ToCp1252(word);
  return words;
}

// Empty when there is no folder to create: "en.adm" and "/en.adm" both give "", while "out/en.adm"
// gives "out".
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  adm_build::AdmOptions options;
  options.title = "English (United States)";
  std::vector<std::string> paths;
  // Options and paths may come in any order; the first path is the word list, the second the
  // output.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--ansi") {
      options.minor_version = 0;
    } else if (arg == "--title" && i + 1 < argc) {
      options.title = os::Utf8ToCp1252(argv[++i]);
    } else if (arg == "--language" && i + 1 < argc) {
      // Base 0 reads the prefix, so 0x409 and 1033 mean the same language.
      options.language = static_cast<std::uint32_t>(std::stoul(argv[++i], nullptr, 0));
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) return Usage();
  try {
    adm_build::AdmStatistics statistics;
    // The whole file is built before the output is touched, so an unreadable list or an
    // AdmLayoutError leaves an existing dictionary as it was.
    const std::string file = adm_build::BuildAdm(AnsiWords(paths[0]), options, &statistics);
    const std::string output = os::FromNativePath(paths[1]);
    if (const std::string folder = ParentFolder(output); !folder.empty()) {
      os::CreateDirectories(folder);
    }
    if (!os::ReplaceFileContents(output, file)) {
      throw std::runtime_error("cannot write " + paths[1]);
    }
    std::cout << paths[1] << ": " << statistics.words << " words, " << statistics.nodes
              << " nodes, " << statistics.linkage_bytes << " linkage bytes, " << file.size()
              << " bytes\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "qvn_build_dictionary: " << error.what() << "\n";
    return 1;
  }
}
