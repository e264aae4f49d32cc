#include "clipstore/closed_table_stamps.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

#include "clipstore/table_file_extensions.h"
#include "platform/os/files.h"

namespace clipstore {
namespace {

namespace fs = std::filesystem;

constexpr char kStampFile[] = "ClosedTables.stamp";
// File times come from a clock that may lag the precise one by a tick of the kernel's timer
// (at most 10 ms): past this margin, a write can no longer be given the time of the last one.
constexpr auto kFileClockTick = std::chrono::milliseconds(20);
// A clock still behind the files' times after this (a file written in the future) records
// nothing.
constexpr auto kLongestWait = std::chrono::milliseconds(200);

struct TStamps {
  std::string text;  // a line per file: name, and size and write time, or "-" for none
  fs::file_time_type latest = fs::file_time_type::min();
};

TStamps StampsOf(const std::string& folder, std::span<const char* const> tables) {
  TStamps stamps;
  std::ostringstream text;
  for (const char* table : tables) {
    for (const char* extension : kTableFileExtensions) {
      const std::string name = std::string(table) + extension;
      const fs::path path = os::ToNativePath(folder + name);
      std::error_code error;
      const std::uintmax_t size = fs::file_size(path, error);
      const fs::file_time_type written =
          error ? fs::file_time_type{} : fs::last_write_time(path, error);
      text << name << ' ';
      if (error) {
        text << "-\n";
        continue;
      }
      text << size << ' ' << written.time_since_epoch().count() << '\n';
      stamps.latest = std::max(stamps.latest, written);
    }
  }
  stamps.text = text.str();
  return stamps;
}

fs::path StampFile(const std::string& folder) { return os::ToNativePath(folder + kStampFile); }

}  // namespace

void RecordClosedTables(const std::string& folder, std::span<const char* const> tables) {
  const TStamps stamps = StampsOf(folder, tables);
  const auto deadline = fs::file_time_type::clock::now() + kLongestWait;
  while (fs::file_time_type::clock::now() <= stamps.latest + kFileClockTick) {
    if (fs::file_time_type::clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::ofstream file(StampFile(folder), std::ios::binary | std::ios::trunc);
  file << stamps.text;
  file.close();
  if (!file) {
    std::error_code ignored;
    fs::remove(StampFile(folder), ignored);
  }
}

bool TablesAsLastClosed(const std::string& folder, std::span<const char* const> tables) {
  std::string recorded;
  {
    std::ifstream file(StampFile(folder), std::ios::binary);
    if (!file) return false;
    recorded.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::error_code error;
  fs::remove(StampFile(folder), error);
  // A record that stays would speak for files written since.
  if (error) return false;
  return !recorded.empty() && recorded == StampsOf(folder, tables).text;
}

}  // namespace clipstore
