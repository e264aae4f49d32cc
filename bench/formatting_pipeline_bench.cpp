// The formatting pipeline's heavy steps on texts of 1 MB and 10 MB: a regular-expression row,
// sorting with duplicate removal (100,000 lines either way, so only the line length grows),
// hard wrapping and sentence case. Each step should be linear in the text: the summary prints
// nanoseconds per byte at both sizes and their ratio, which stays near 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "actions/formatting/case_change.h"
#include "actions/formatting/hard_wrap.h"
#include "actions/formatting/line_sort.h"
#include "actions/formatting/perl_reg_ex.h"
#include "counter_reporter.h"

namespace {

constexpr std::size_t kOneMb = 1 << 20;
constexpr std::size_t kSortLines = 100'000;

// Prose-like words in lines of about 70 characters.
std::string ProseText(std::size_t size_bytes) {
  static const char* const kWords[] = {"alpha", "beta", "gamma", "delta.", "epsilon", "zeta", "eta", "theta,",
                                       "iota", "kappa", "lambda", "mu", "user@example", "nu"};
  std::string text;
  text.reserve(size_bytes + 80);
  std::size_t word = 0;
  std::size_t column = 0;
  while (text.size() < size_bytes) {
    const char* next = kWords[word++ % std::size(kWords)];
    text += next;
    column += std::char_traits<char>::length(next) + 1;
    if (column > 70) {
      text += "\r\n";
      column = 0;
    } else {
      text += ' ';
    }
  }
  return text;
}

// kSortLines lines filling the size, every second one a repeat of an earlier one.
std::string SortText(std::size_t size_bytes) {
  const std::size_t width = size_bytes / kSortLines - 2;
  std::string text;
  text.reserve(size_bytes);
  for (std::size_t i = 0; i < kSortLines; ++i) {
    std::string line = std::to_string((i % 2 == 0 ? i : i - 1) * 7919 % 1'000'003);
    line.resize(width, 'x');
    text += line;
    text += "\r\n";
  }
  return text;
}

void SetBytes(benchmark::State& state, std::size_t size_bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size_bytes));
  state.counters["ns_per_byte"] = benchmark::Counter(
      static_cast<double>(state.iterations() * size_bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RegexRow(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kOneMb;
  const std::string text = ProseText(size);
  for (auto _ : state) {
    formatting::TPerlRegEx regex;
    regex.Options = {true, true, false, true};
    regex.RegEx = "(\\w+) @ (\\w+)";
    regex.Replacement = "\\2 at \\1";
    regex.Subject = text;
    benchmark::DoNotOptimize(regex.ReplaceAll());
  }
  SetBytes(state, size);
}

void BM_SortDedupe(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kOneMb;
  const std::string text = SortText(size);
  const formatting::LineSort sort{formatting::LineOrder::kAscending, false, true};
  for (auto _ : state) benchmark::DoNotOptimize(formatting::SortAndPruneLines(text, sort));
  SetBytes(state, size);
}

void BM_HardWrap(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kOneMb;
  std::string text = ProseText(size);
  // Paragraphs of long lines, so the wrap has work to do.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1)) {
    if (at % 7 != 0) text.replace(at, 2, "  ");
  }
  for (auto _ : state) benchmark::DoNotOptimize(formatting::HardWrapText(text, formatting::HardWrap{}));
  SetBytes(state, size);
}

void BM_SentenceCase(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kOneMb;
  const std::string text = ProseText(size);
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatting::ChangeCase(text, formatting::CaseMode::kSentence, true));
  }
  SetBytes(state, size);
}

BENCHMARK(BM_RegexRow)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortDedupe)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardWrap)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SentenceCase)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndSummarise(argc, argv, [](const bench::CounterReporter& report) {
    for (const char* step : {"BM_RegexRow", "BM_SortDedupe", "BM_HardWrap", "BM_SentenceCase"}) {
      const auto small = report.Counter(std::string(step) + "/1", "ns_per_byte");
      const auto large = report.Counter(std::string(step) + "/10", "ns_per_byte");
      if (!small || !large || *small <= 0) continue;
      std::printf("%-16s 1 MB %7.2f ns/byte   10 MB %7.2f ns/byte   ratio %.2f (linear: 1.00)\n", step,
                  *small * 1e9, *large * 1e9, *large / *small);
    }
  });
}
