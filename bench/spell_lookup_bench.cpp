// Checking words as the spelling engine does for a text (TOrtoSpellBase::WordAcceptable over the
// built American.adm: case forms, custom dictionaries, exclusions, possessives), beside
// Hunspell's full check (Hunspell_spell, en_US) of the same words: the words of the American
// word list that both accept. Prints words per second of each and the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "counter_reporter.h"
#include "platform/os/code_page.h"
#include "spell/orto_spell_base.h"
#include "support/temp_dir.h"
#include "tools/dictionary_compiler/word_list.h"

#if QVN_HAVE_HUNSPELL
#include <hunspell.h>
#endif

namespace {

// The engine as the program configures it, over American.adm alone, with its files in a
// folder of its own.
class Engine {
 public:
  Engine() {
    speller_.SetConfigStorage(spell::csNone);
    speller_.SetConfigID("Bench");
    speller_.SetConfigDefaultMain({QVN_AMERICAN_ADM});
    speller_.SetSuggestionsLearningDict(dir_ / "learning.adl");
    speller_.SetConfigDictionaryDir({dir_.str()});
  }
  bool Accepts(const std::string& ansi_word) { return speller_.WordAcceptable(ansi_word); }

 private:
  testing_support::TempDir dir_;
  spell::TOrtoSpellBase speller_;
};

#if QVN_HAVE_HUNSPELL
using Checker = std::unique_ptr<Hunhandle, decltype(&Hunspell_destroy)>;

Checker MakeChecker() {
  return Checker(Hunspell_create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic"),
                 &Hunspell_destroy);
}
#endif

// The shared words twice: Windows-1252 for the engine, UTF-8 for Hunspell.
struct SharedWords {
  std::vector<std::string> ansi, utf8;
};

const SharedWords& Words() {
  static const SharedWords words = [] {
    SharedWords shared;
    Engine engine;
#if QVN_HAVE_HUNSPELL
    const Checker checker = MakeChecker();
#endif
    for (const std::string& word : adm_build::ReadUtf8WordList(QVN_WORD_LIST)) {
      const std::string ansi = os::Utf8ToCp1252(word);
      if (!engine.Accepts(ansi)) continue;
#if QVN_HAVE_HUNSPELL
      if (Hunspell_spell(checker.get(), word.c_str()) == 0) continue;
#endif
      shared.ansi.push_back(ansi);
      shared.utf8.push_back(word);
    }
    return shared;
  }();
  return words;
}

// Runs `accepts` over every word, reporting words per second and how many were accepted.
template <typename Accepts>
void CheckAll(benchmark::State& state, const std::vector<std::string>& words, Accepts accepts) {
  std::size_t accepted = 0;
  for (auto _ : state) {
    for (const std::string& word : words) accepted += accepts(word) ? 1 : 0;
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
  state.counters["words"] = static_cast<double>(words.size());
  state.counters["accepted"] =
      static_cast<double>(accepted) / static_cast<double>(state.iterations());
}

void BM_EngineWords(benchmark::State& state) {
  Engine engine;
  CheckAll(state, Words().ansi, [&engine](const std::string& word) { return engine.Accepts(word); });
}
BENCHMARK(BM_EngineWords)->Unit(benchmark::kMillisecond);

#if QVN_HAVE_HUNSPELL
void BM_HunspellWords(benchmark::State& state) {
  const Checker checker = MakeChecker();
  CheckAll(state, Words().utf8, [&checker](const std::string& word) {
    return Hunspell_spell(checker.get(), word.c_str()) != 0;
  });
}
BENCHMARK(BM_HunspellWords)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndSummarise(argc, argv, [](const bench::CounterReporter& report) {
    const auto engine = report.Counter("BM_EngineWords", "items_per_second");
    const auto hunspell = report.Counter("BM_HunspellWords", "items_per_second");
    if (!engine) return;
    std::printf("%zu shared words   engine %12.0f words/s", Words().ansi.size(), *engine);
    if (hunspell && *hunspell > 0) {
      std::printf("   Hunspell en_US %12.0f words/s   ratio %.2f", *hunspell, *engine / *hunspell);
    }
    std::printf("\n");
  });
}
