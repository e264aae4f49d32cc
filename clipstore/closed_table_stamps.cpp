#include "clipstore/closed_table_stamps.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "clipstore/table_file_extensions.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"

namespace clipstore {
namespace {

using Clock = std::chrono::system_clock;

constexpr char kStampFile[] = "ClosedTables.stamp";
// File times come from a clock that may lag the precise one by a tick of the kernel's timer
// (at most 10 ms): past this margin, a write can no longer be given the time of the last one.
constexpr auto kFileClockTick = std::chrono::milliseconds(20);
// A clock still behind the files' times after this (a file written in the future) records
// nothing.
constexpr auto kLongestWait = std::chrono::milliseconds(200);

struct TStamps {
  std::string text;  // a line per file: name, and size and write time, or "-" for none
  Clock::time_point latest = Clock::time_point::min();
};

TStamps StampsOf(const std::string& folder, std::span<const char* const> tables) {
  TStamps stamps;
  std::ostringstream text;
  for (const char* table : tables) {
    for (const char* extension : kTableFileExtensions) {
      const std::string name = std::string(table) + extension;
      text << name << ' ';
      const std::optional<os::FileStatus> status = os::QueryFile(folder + name);
      if (!status) {
        text << "-\n";
        continue;
      }
      text << status->size_bytes << ' ' << status->modified.time_since_epoch().count() << '\n';
      stamps.latest = std::max(stamps.latest, status->modified);
    }
  }
  stamps.text = text.str();
  return stamps;
}

}  // namespace

void RecordClosedTables(const std::string& folder, std::span<const char* const> tables) {
  const TStamps stamps = StampsOf(folder, tables);
  const Clock::time_point deadline = Clock::now() + kLongestWait;
  while (Clock::now() <= stamps.latest + kFileClockTick) {
    if (Clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Written whole or not at all.
  os::ReplaceFileContents(folder + kStampFile, stamps.text);
}

bool TablesAsLastClosed(const std::string& folder, std::span<const char* const> tables) {
  const std::string path = folder + kStampFile;
  std::string recorded;
  {
    std::ifstream file(os::ToNativePath(path), std::ios::binary);
    if (!file) return false;
    recorded.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // A record that stays would speak for files written since.
  if (!os::DeleteFile(path)) return false;
  return !recorded.empty() && recorded == StampsOf(folder, tables).text;
}

}  // namespace clipstore
