// Writes the program's two sound files into the folder given: qvn_make_sounds <folder>.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/sound_files/wave_file.h"

namespace {

// An existing file is overwritten. The stream is tested after close() because buffered bytes may
// be written only then, and a full disk would otherwise go unnoticed.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Exit status 2 means a wrong argument count, 1 a failure to create the folder or write a file. If
// the second file fails, the first one stays.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvn_make_sounds <folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    WriteFile(folder / "BLURBSND.WAV", sound_files::CaptureSound());
    WriteFile(folder / "UTILITYSND.WAV", sound_files::UtilitySound());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qvn_make_sounds: %s\n", error.what());
    return 1;
  }
  return 0;
}
