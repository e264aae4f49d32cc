// Suggestions for 1,000 single-edit misspellings of American word-list words from the built
// American.adm, beside Hunspell's en_US suggest on the same words. Prints the time per word of
// each, the share where the right word is in the top five, and the speed ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "counter_reporter.h"
#include "spell/main_dictionary.h"
#include "spell/orto_spell_base.h"
#include "support/temp_dir.h"
#include "tools/dictionary_compiler/word_list.h"

#if QVN_HAVE_HUNSPELL
#include <hunspell.h>
#endif

namespace {

using Misspellings = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t kMisspellingCount = 1000;

// The same pairs on every run (fixed seed), so the figures compare between runs.
const Misspellings& Pairs() {
  static const Misspellings pairs = [] {
    spell::TMainDictionary dictionary;
    dictionary.Open(QVN_AMERICAN_ADM);
    return adm_build::SingleEditMisspellings(
        adm_build::ReadUtf8WordList(QVN_WORD_LIST),
        [&dictionary](const std::string& word) { return dictionary.IsWord(word); },
        kMisspellingCount, 2424);
  }();
  return pairs;
}

// Suggests for every misspelling once per iteration, reporting words per second and the share
// of misspellings whose word is among the first five suggestions.
template <typename Suggest>
void SuggestAll(benchmark::State& state, Suggest suggest) {
  const Misspellings& pairs = Pairs();
  std::size_t in_top_five = 0;
  for (auto _ : state) {
    in_top_five = 0;
    for (const auto& [wrong, right] : pairs) {
      const std::vector<std::string> list = suggest(wrong);
      const std::size_t shown = std::min<std::size_t>(list.size(), 5);
      const auto end = list.begin() + static_cast<std::ptrdiff_t>(shown);
      in_top_five += std::find(list.begin(), end, right) != end ? 1 : 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
  state.counters["top5"] =
      pairs.empty() ? 0.0 : static_cast<double>(in_top_five) / static_cast<double>(pairs.size());
}

void BM_AdmSuggest(benchmark::State& state) {
  testing_support::TempDir dir;
  spell::TOrtoSpellBase speller;
  speller.SetConfigStorage(spell::csNone);
  speller.SetConfigID("Bench");
  speller.SetConfigDefaultMain({QVN_AMERICAN_ADM});
  speller.SetSuggestionsLearningDict(dir / "learning.adl");
  speller.SetConfigDictionaryDir({dir.str()});
  speller.SetSuggestionsLearning(false);
  SuggestAll(state, [&speller](const std::string& word) { return speller.GetSuggestions(word); });
}
BENCHMARK(BM_AdmSuggest)->Unit(benchmark::kMillisecond)->Iterations(1);

#if QVN_HAVE_HUNSPELL
void BM_HunspellSuggest(benchmark::State& state) {
  const std::unique_ptr<Hunhandle, decltype(&Hunspell_destroy)> checker(
      Hunspell_create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic"),
      &Hunspell_destroy);
  SuggestAll(state, [&checker](const std::string& word) {
    char** list = nullptr;
    const int count = Hunspell_suggest(checker.get(), &list, word.c_str());
    std::vector<std::string> suggestions(list, list + std::max(count, 0));
    Hunspell_free_list(checker.get(), &list, count);
    return suggestions;
  });
}
BENCHMARK(BM_HunspellSuggest)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndSummarise(argc, argv, [](const bench::CounterReporter& report) {
    std::printf("%zu misspellings\n", Pairs().size());
    const auto adm = report.Counter("BM_AdmSuggest", "items_per_second");
    const auto hunspell = report.Counter("BM_HunspellSuggest", "items_per_second");
    const std::pair<const char*, const char*> rows[] = {{"American.adm", "BM_AdmSuggest"},
                                                        {"Hunspell en_US", "BM_HunspellSuggest"}};
    for (const auto& [label, benchmark_name] : rows) {
      const auto rate = report.Counter(benchmark_name, "items_per_second");
      const auto top_five = report.Counter(benchmark_name, "top5");
      if (rate && top_five && *rate > 0) {
        std::printf("%-15s %9.3f ms/word   right word in the top five %5.1f%%\n", label,
                    1000.0 / *rate, 100.0 * *top_five);
      }
    }
    if (adm && hunspell && *hunspell > 0) {
      std::printf("ratio (Hunspell time / ours) %.1f\n", *adm / *hunspell);
    }
  });
}
