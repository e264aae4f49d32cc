// Looking up every word of the American word list, and as many near misses, in the built
// American.adm, beside Hunspell's en_US check of the same words. Prints words per second of
// each and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/code_page.h"
#include "spell/main_dictionary.h"
#include "tools/dictionary_compiler/word_list.h"

#if QVN_HAVE_HUNSPELL
#include <hunspell.h>
#endif

namespace {

// The word list twice: UTF-8 for Hunspell, Windows-1252 for the dictionary's ANSI interface.
struct WordSets {
  std::vector<std::string> words_utf8, words_ansi, misses_utf8, misses_ansi;
};

const WordSets& Words() {
  static const WordSets sets = [] {
    WordSets s;
    s.words_utf8 = adm_build::ReadUtf8WordList(QVN_WORD_LIST);
    for (const std::string& word : s.words_utf8) s.words_ansi.push_back(os::Utf8ToCp1252(word));
    s.misses_ansi = adm_build::NearMisses(s.words_ansi);
    for (const std::string& word : s.misses_ansi) s.misses_utf8.push_back(os::Cp1252ToUtf8(word));
    return s;
  }();
  return sets;
}

// Runs `is_word` over every word, reporting words per second and how many were found.
template <typename IsWord>
void LookUpAll(benchmark::State& state, const std::vector<std::string>& words, IsWord is_word) {
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& word : words) found += is_word(word) ? 1 : 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void LookUpInAdm(benchmark::State& state, bool misses) {
  spell::TMainDictionary dictionary;
  dictionary.Open(QVN_AMERICAN_ADM);
  LookUpAll(state, misses ? Words().misses_ansi : Words().words_ansi,
            [&dictionary](const std::string& word) { return dictionary.IsWord(word); });
}

void BM_AdmWords(benchmark::State& state) { LookUpInAdm(state, false); }
void BM_AdmNearMisses(benchmark::State& state) { LookUpInAdm(state, true); }
BENCHMARK(BM_AdmWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdmNearMisses)->Unit(benchmark::kMillisecond);

#if QVN_HAVE_HUNSPELL
void CheckWithHunspell(benchmark::State& state, bool misses) {
  const std::unique_ptr<Hunhandle, decltype(&Hunspell_destroy)> checker(
      Hunspell_create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic"),
      &Hunspell_destroy);
  LookUpAll(state, misses ? Words().misses_utf8 : Words().words_utf8,
            [&checker](const std::string& word) {
              return Hunspell_spell(checker.get(), word.c_str()) != 0;
            });
}

void BM_HunspellWords(benchmark::State& state) { CheckWithHunspell(state, false); }
void BM_HunspellNearMisses(benchmark::State& state) { CheckWithHunspell(state, true); }
BENCHMARK(BM_HunspellWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellNearMisses)->Unit(benchmark::kMillisecond);
#endif

// The console report, keeping each run's words per second for the ratio printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end()) rates_[run.benchmark_name()] = rate->second.value;
    }
  }
  void PrintRatios() const {
    for (const char* kind : {"Words", "NearMisses"}) {
      const auto adm = rates_.find(std::string("BM_Adm") + kind);
      const auto hunspell = rates_.find(std::string("BM_Hunspell") + kind);
      if (adm == rates_.end()) continue;
      std::printf("%-10s American.adm %12.0f words/s", kind, adm->second);
      if (hunspell != rates_.end() && hunspell->second > 0) {
        std::printf("   Hunspell en_US %12.0f words/s   ratio %.1f", hunspell->second,
                    adm->second / hunspell->second);
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
