// Writing a clip format's data into a blob's binary form through the blob's bounded byte
// writer, beside a plain memcpy of the same bytes (the floor any writer can reach). Prints the
// bytes per second of each and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) rates_[run.benchmark_name()] = rate->second.value;
    }
  }
  void PrintRatio() const {
    const auto writer = rates_.find("BM_BlobWriter");
    const auto memcpy_rate = rates_.find("BM_Memcpy");
    if (writer == rates_.end() || memcpy_rate == rates_.end() || memcpy_rate->second <= 0) return;
    std::printf("blob writer %8.0f MB/s   memcpy %8.0f MB/s   ratio %.2f\n", writer->second / 1e6,
                memcpy_rate->second / 1e6, writer->second / memcpy_rate->second);
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
