// Build-time generator of the spelling interface's text tables: reads one UTF-8 text file per
// language and writes a C++ source holding each language's texts in its Windows code page.
//
// Usage: qvn_spell_texts_gen <output.cpp> <code pages>=<file> ...  (one argument per language,
// in the order of the language enumeration). "<code pages>" is one code page, or several joined
// by '+' when the texts must read alike in each of them (the first is the one stored).
//
// A text file holds lines of the form
//   <number> "<text>"
// where the text runs from the first to the last double quote, so leading and trailing blanks
// survive; '#' starts a comment line. A number may occur once; numbers not listed have no text.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kTextCount = 97;

struct LanguageTexts {
  std::vector<std::optional<std::string>> texts = std::vector<std::optional<std::string>>(kTextCount);
};

std::string ConvertFromUtf8(const std::string& text, const std::string& code_page) {
  const std::string target = "CP" + code_page;
  iconv_t converter = iconv_open(target.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("code page " + code_page + " is not known to iconv");
  }
  std::string input = text;
  std::string output(text.size() * 4 + 4, '\0');
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  const std::size_t result = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || result != 0) {
    throw std::runtime_error("\"" + text + "\" cannot be written in code page " + code_page);
  }
  output.resize(output.size() - out_left);
  return output;
}

std::vector<std::string> SplitCodePages(const std::string& spec) {
  std::vector<std::string> pages;
  std::stringstream stream(spec);
  std::string page;
  while (std::getline(stream, page, '+')) pages.push_back(page);
  if (pages.empty()) throw std::runtime_error("no code page in \"" + spec + "\"");
  return pages;
}

LanguageTexts ReadLanguage(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos) throw std::runtime_error("expected <code pages>=<file>: " + argument);
  const std::vector<std::string> pages = SplitCodePages(argument.substr(0, equals));
  const std::string path = argument.substr(equals + 1);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(path + ": cannot be read");
  LanguageTexts language;
  std::string line;
  int line_no = 0;
  while (std::getline(file, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(line_no) + ": ";
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    if (open == std::string::npos || close == open) throw std::runtime_error(where + "no quoted text");
    int number = -1;
    try {
      std::size_t used = 0;
      number = std::stoi(line.substr(0, open), &used);
    } catch (const std::exception&) {
      throw std::runtime_error(where + "no text number");
    }
    if (number < 0 || number >= kTextCount) throw std::runtime_error(where + "number out of range");
    if (language.texts[number]) throw std::runtime_error(where + "number given twice");
    const std::string utf8 = line.substr(open + 1, close - open - 1);
    try {
      const std::string stored = ConvertFromUtf8(utf8, pages[0]);
      for (std::size_t i = 1; i < pages.size(); ++i) {
        if (ConvertFromUtf8(utf8, pages[i]) != stored) {
          throw std::runtime_error("\"" + utf8 + "\" differs between code pages " + pages[0] +
                                   " and " + pages[i]);
        }
      }
      language.texts[number] = stored;
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(where + error.what());
    }
  }
  return language;
}

// Octal escapes of three digits cannot run into a following digit.
std::string CLiteral(const std::string& bytes) {
  std::string literal = "\"";
  for (const unsigned char byte : bytes) {
    if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\' || byte == '?') {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    } else {
      literal += static_cast<char>(byte);
    }
  }
  return literal + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: qvn_spell_texts_gen <output.cpp> <code pages>=<file> ...\n";
    return 2;
  }
  try {
    std::ostringstream out;
    out << "// Generated at build time from spell/texts/: each language's texts in its code page.\n"
           "#include \"spell/spell_text_tables.h\"\n\nnamespace spell {\n\n"
           "const std::array<SpellTextTable, kSpellLanguageCount> kSpellTextTables = {{\n";
    for (int i = 2; i < argc; ++i) {
      const LanguageTexts language = ReadLanguage(argv[i]);
      out << "    {{\n";
      for (const auto& text : language.texts) {
        out << "        " << (text ? CLiteral(*text) : std::string("nullptr")) << ",\n";
      }
      out << "    }},\n";
    }
    out << "}};\n\n}  // namespace spell\n";
    const std::string output_path = argv[1];
    const std::string temporary = output_path + ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << out.str();
      if (!file) throw std::runtime_error(temporary + ": cannot be written");
    }
    if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
      throw std::runtime_error(output_path + ": cannot be replaced");
    }
  } catch (const std::exception& error) {
    std::cerr << "qvn_spell_texts_gen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
