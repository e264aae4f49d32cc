// A realistic clip database for tests and benchmarks: clips with texts from 50 bytes to 200 KB
// (most of them short), some multi-format HTML and rich-text blobs, some clips with external
// images, and about fifty nested groups, virtual ones among them. The same seed and count give
// the same rows; every date is fixed, so nothing depends on the clock.
#pragma once

#include <cstdint>
#include <string>

namespace clipstore {
class ClipStore;
}

namespace clipgen {

struct GeneratorOptions {
  std::int32_t clips = 1000;
  std::uint64_t seed = 1;
  // Clips are committed in transactions of this many rows.
  std::int32_t rows_per_transaction = 500;
};

struct GeneratedDatabase {
  std::int32_t clips = 0;
  std::int32_t groups = 0;        // groups the generator added to the default tree
  std::int32_t virtual_groups = 0;
  std::int32_t html_clips = 0;
  std::int32_t image_clips = 0;
  std::int64_t text_bytes = 0;
  // The Index of the last group added, "Generated 1", and the recycle-bin child it made.
  std::int32_t first_group = 0;
  std::int32_t recycled_group = 0;
};

// The clip time stamps spread back from this date-time (2026-06-01 12:00).
inline constexpr double kGeneratedNow = 46174.5;

// Fills the open store (both tables active, default groups present) with groups and clips.
// Image files go under image_folder (created as needed); empty: clips name files but none is
// written.
GeneratedDatabase GenerateClipDatabase(clipstore::ClipStore& store,
                                       const GeneratorOptions& options,
                                       const std::string& image_folder);

}  // namespace clipgen
