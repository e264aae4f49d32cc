// One keystroke's live re-check in a 200 KB memo: the user types a letter into a line in the
// middle of the text, and the visible lines (40 of them) are checked again as the view asks
// before it draws; only the changed line is checked, over the built American.adm. Beside it,
// Hunspell's full check (Hunspell_spell, en_US) of the words of that one line. Goal: well under
// 5 ms per keystroke. Each benchmark's time is milliseconds per keystroke.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/rich_memo.h"
#include "spell/orto_spell.h"
#include "support/temp_dir.h"

#if QVN_HAVE_HUNSPELL
#include <hunspell.h>
#endif

namespace {

constexpr int kVisibleLines = 40;
const std::vector<std::string> kWords = {"river", "stone", "amber", "cloud", "maple", "north",
                                         "qartz", "ember", "the",   "and",   "quick", "brown"};

// About 200 KB in lines of ten words, one misspelling in every line.
std::string MakeText(int& lines) {
  std::string text;
  lines = 0;
  for (std::size_t w = 0; text.size() < 200 * 1024; ++w) {
    text += kWords[(w * 7) % kWords.size()];
    if (w % 10 == 9) {
      text += "\r\n";
      ++lines;
    } else {
      text += ' ';
    }
  }
  return text;
}

void BM_LiveKeystroke(benchmark::State& state) {
  testing_support::TempDir dir;
  spell::TOrtoSpell speller{nullptr, nullptr};
  speller.SetConfigStorage(spell::csNone);
  speller.SetConfigID("Bench");
  speller.SetConfigDefaultMain({QVN_AMERICAN_ADM});
  speller.SetSuggestionsLearningDict(dir / "learning.adl");
  speller.SetConfigDictionaryDir({dir.str()});
  classlib::TRichMemo memo("MemoRichEdit");
  int lines = 0;
  std::string text = MakeText(lines);
  memo.SetText(text);
  speller.RegisterControl(memo);
  const int first = lines / 2;
  memo.OnGetUnderlines(first, first + kVisibleLines, true);  // the first paint
  const std::size_t typed_at = text.find("\r\n", text.size() / 2);
  for (auto _ : state) {
    text.insert(typed_at, 1, 'x');
    memo.SetText(text);
    memo.SetSelStart(static_cast<int>(typed_at) + 1);
    benchmark::DoNotOptimize(memo.OnGetUnderlines(first, first + kVisibleLines, true));
  }
  speller.UnregisterControl(memo);
}
BENCHMARK(BM_LiveKeystroke)->Unit(benchmark::kMillisecond);

#if QVN_HAVE_HUNSPELL
void BM_HunspellLine(benchmark::State& state) {
  std::unique_ptr<Hunhandle, decltype(&Hunspell_destroy)> checker(
      Hunspell_create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic"),
      &Hunspell_destroy);
  std::vector<std::string> line;
  for (std::size_t w = 0; w < 10; ++w) line.push_back(kWords[(w * 7) % kWords.size()]);
  for (auto _ : state) {
    for (const std::string& word : line) {
      benchmark::DoNotOptimize(Hunspell_spell(checker.get(), word.c_str()));
    }
  }
}
BENCHMARK(BM_HunspellLine)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
