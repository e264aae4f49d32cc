// Helpers shared by the spelling tests: whole-file reads and writes, little-endian assembly.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "spell/control_parser.h"
#include "spell/parsing_engine.h"

namespace spell::testing {

// Every word the cutter gives from where the parser stands (at most 100, so that a cutter
// that stopped moving fails the test instead of hanging it).
inline std::vector<std::string> CollectWords(TParsingEngine& engine, TControlParser& parser) {
  std::vector<std::string> words;
  for (std::string word = engine.NextWord(parser); !word.empty() && words.size() <= 100;
       word = engine.NextWord(parser)) {
    words.push_back(word);
  }
  return words;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Le32(std::uint32_t value) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

inline std::string Le16(std::uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

}  // namespace spell::testing
