// The clip rows of the workload benchmark, the same on every side: a 200-character title, a
// memo of words, a binary BLOB of bytes no compression shrinks, a creation time, a group and 24
// further fields (30 in all). A marker word sits in some titles and some memos, so that a
// substring search has a known number of matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace workload_rows {

struct Shape {
  std::int32_t rows = 100000;
  std::size_t memo_bytes = 2048;
  std::size_t blob_bytes = 20 * 1024;
};

// What a lookup or a scan reads beside the title: the memo, or the BLOB.
enum class Reading { kMemo, kBlob };

inline constexpr std::size_t kTitleBytes = 200;
inline constexpr std::int32_t kExtraFields = 24;
inline constexpr std::int32_t kGroups = 50;
inline constexpr const char* kMarker = "zebra";

inline bool TitleMarked(std::int32_t row) { return row % 97 == 0; }
inline bool MemoMarked(std::int32_t row) { return row % 89 == 0; }
// The group the group phase shows, and its rows (a row's group is its number modulo kGroups).
inline constexpr std::int32_t kShownGroup = 7;
inline std::int32_t GroupRows(std::int32_t rows) {
  std::int32_t count = 0;
  for (std::int32_t row = 1; row <= rows; ++row) count += row % kGroups == kShownGroup;
  return count;
}
inline std::int32_t MarkedRows(std::int32_t rows) {
  std::int32_t count = 0;
  for (std::int32_t row = 1; row <= rows; ++row) count += TitleMarked(row) || MemoMarked(row);
  return count;
}

// Lower-case words, none holding the marker.
inline std::string Words(std::uint32_t seed, std::size_t size, bool marked) {
  static const char* const kWords[] = {"copied", "text",  "of",     "a",      "clip",
                                       "pasted", "into",  "window", "note",   "link",
                                       "mail",   "quick", "search", "table",  "alpha",
                                       "omega",  "http",  "server", "report", "draft"};
  std::string text = marked ? std::string(kMarker) + " " : std::string();
  std::uint32_t state = seed * 2654435761u + 1;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += kWords[(state >> 16) % (sizeof(kWords) / sizeof(kWords[0]))];
    text += ' ';
  }
  text.resize(size);
  if (!text.empty()) text.back() = '.';  // a text field drops trailing blanks
  return text;
}

inline std::string Title(std::int32_t row) {
  return Words(static_cast<std::uint32_t>(row), kTitleBytes, TitleMarked(row));
}
inline std::string Memo(std::int32_t row, std::size_t size) {
  return Words(static_cast<std::uint32_t>(row) ^ 0x5bd1e995u, size, MemoMarked(row));
}
inline void Blob(std::int32_t row, std::size_t size, std::vector<std::uint8_t>& bytes) {
  bytes.resize(size);
  std::uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(row + 1);
  for (std::size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = static_cast<std::uint8_t>(state);
  }
}
// Milliseconds after the first clip: rows come one second apart.
inline std::int64_t CreatedMs(std::int32_t row) { return std::int64_t{row} * 1000; }

// Extra field i (0-based) cycles through integer, text, boolean and float.
enum class ExtraType { kInteger, kText, kBoolean, kFloat };
inline ExtraType ExtraTypeOf(std::int32_t i) { return static_cast<ExtraType>(i % 4); }
inline std::int32_t ExtraInteger(std::int32_t row, std::int32_t i) { return row * 3 + i; }
inline std::string ExtraText(std::int32_t row, std::int32_t i) {
  std::string text = std::to_string(row + i);
  text.insert(text.begin(), 'v');  // not "v" + ...: GCC 12 warns falsely on that (-Wrestrict)
  return text;
}
inline bool ExtraBoolean(std::int32_t row, std::int32_t i) { return (row + i) % 2 == 0; }
inline double ExtraFloat(std::int32_t row, std::int32_t i) { return row * 0.5 + i; }

// Keys of the random lookups, all present.
inline std::vector<std::int32_t> LookupKeys(std::int32_t rows, std::int32_t count) {
  std::vector<std::int32_t> keys(static_cast<std::size_t>(count));
  std::uint64_t state = 2026;
  for (auto& key : keys) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    key = 1 + static_cast<std::int32_t>((state >> 33) % static_cast<std::uint64_t>(rows));
  }
  return keys;
}

}  // namespace workload_rows
