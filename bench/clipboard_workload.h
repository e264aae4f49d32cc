// The clipboard the clipboard benchmarks move: 20 formats of 2.5 MB each, 50 MB in all, and a
// plain memcpy of as many bytes to set them beside.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline constexpr std::size_t kClipboardFormats = 20;
inline constexpr std::size_t kClipboardBytes = 50 * 1000 * 1000;
inline constexpr std::size_t kClipboardFormatBytes = kClipboardBytes / kClipboardFormats;

inline std::string ClipboardFormatName(std::size_t i) {
  return "application/x-bench-" + std::to_string(i);
}

inline void SetClipboardBytesProcessed(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kClipboardBytes);
}

inline void BM_Memcpy50MB(benchmark::State& state) {
  std::vector<char> from(kClipboardBytes, 1), to(kClipboardBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kClipboardBytes);
    benchmark::DoNotOptimize(to.data());
  }
  SetClipboardBytesProcessed(state);
}

}  // namespace bench
