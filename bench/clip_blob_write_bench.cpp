// Writing a clip format's data into a blob's binary form through the blob's bounded byte
// writer, beside a plain memcpy of the same bytes (the floor any writer can reach). Prints the
// bytes per second of each and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "counter_reporter.h"
#include "capture/blob_byte_cursor.h"

namespace {

constexpr std::size_t kChunkBytes = 4 * 1024 * 1024;

const std::string& ChunkData() {
  static const std::string data = [] {
    std::string bytes(kChunkBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
    return bytes;
  }();
  return data;
}

void BM_BlobWriter(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(kChunkBytes);
  for (auto _ : state) {
    capture::BlobByteWriter writer(buffer);
    writer.WriteBytes(ChunkData());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kChunkBytes));
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(kChunkBytes);
  for (auto _ : state) {
    std::memcpy(buffer.data(), ChunkData().data(), kChunkBytes);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kChunkBytes));
}

BENCHMARK(BM_BlobWriter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndSummarise(argc, argv, [](const bench::CounterReporter& report) {
    const auto writer = report.Counter("BM_BlobWriter", "bytes_per_second");
    const auto memcpy_rate = report.Counter("BM_Memcpy", "bytes_per_second");
    if (!writer || !memcpy_rate || *memcpy_rate <= 0) return;
    std::printf("blob writer %8.0f MB/s   memcpy %8.0f MB/s   ratio %.2f\n", *writer / 1e6,
                *memcpy_rate / 1e6, *writer / *memcpy_rate);
  });
}
