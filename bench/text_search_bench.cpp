// TEXTSEARCH answered from the full-text index over 100,000 rows whose title holds 12 words
// from a vocabulary of 5,000: one word, two words and a prefix, each search building the
// bitmap of the records that pass. The table is filled once, outside the timings (about a
// minute).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "support/temp_dir.h"

namespace {

constexpr std::int32_t kRows = 100000;
constexpr std::int32_t kWordsPerRow = 12;
constexpr std::int32_t kVocabulary = 5000;

// Word n spelled in letters, so that every word is a word to the splitter.
std::string Word(std::int32_t n) {
  std::string word = "w";
  do {
    word += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n > 0);
  return word;
}

class TextTable {
 public:
  TextTable() {
    dbe::TTableDefinition definition;
    dbe::TFieldDescriptor field;
    field.FieldNumber = 1;
    field.Name = "Title";
    field.DataType = dbe::kDataTypeString;
    field.Size = 120;
    definition.Fields = {field};
    definition.TextIndex.FieldCount = 1;
    definition.TextIndex.FieldNumbers[0] = 1;
    cursor_.SetTableName("Texts");
    cursor_.Exclusive = true;
    cursor_.CreateTable(definition, false, true);
    Fill();
  }

  dbe::TDataCursor& Cursor() { return cursor_; }
  // The first row's first two words: a pair that surely occurs together.
  const std::string& FirstWords() const { return first_words_; }

 private:
  void Fill() {
    std::mt19937 random(100000);
    dbe::TDataFile& data_file = cursor_.Table()->DataFile();
    std::vector<std::uint8_t> value;
    for (std::int32_t row = 1; row <= kRows; ++row) {
      std::string title;
      for (std::int32_t i = 0; i < kWordsPerRow; ++i) {
        if (i > 0) title += ' ';
        title += Word(static_cast<std::int32_t>(random() % kVocabulary));
        if (row == 1 && i == 1) first_words_ = title;
      }
      dbe::TRecord* record = nullptr;
      data_file.TakeFreeRecord(nullptr, record);
      const auto bytes = std::span(record->Data(), static_cast<std::size_t>(record->DataSize));
      record->SetRecordID(row);
      value.assign(title.begin(), title.end());
      value.push_back(0);
      cursor_.PutField(1, bytes, std::span<const std::uint8_t>(value));
      record->Modified = true;
      cursor_.AddRecordTextWords(bytes, row);
      data_file.ReleaseBuffer(record);
      data_file.State().IncRecordCount();
    }
  }

  testing_support::TempDir dir_;
  dbe::TEngineInstance instance_;
  dbe::TDataSession& session_ = *instance_.DataEngine().CreateSession();
  dbe::TDataDirectory directory_{session_, dir_.str() + "/", "db"};
  dbe::TDataCursor cursor_{directory_};
  std::string first_words_;
};

TextTable& Table() {
  static TextTable table;  // built once for every benchmark of the program
  return table;
}

void Search(benchmark::State& state, const std::string& search_text) {
  dbe::TDataCursor& cursor = Table().Cursor();
  dbe::TDataBitmap found;
  for (auto _ : state) {
    cursor.TextSearchRecords(1, search_text, found);
    benchmark::DoNotOptimize(found.CountSet());
  }
  state.counters["records"] = found.CountSet();
}

void BM_TextSearchOneWord(benchmark::State& state) { Search(state, Word(17)); }
void BM_TextSearchTwoWords(benchmark::State& state) { Search(state, Table().FirstWords()); }
void BM_TextSearchPrefix(benchmark::State& state) { Search(state, Word(17).substr(0, 3) + "*"); }

BENCHMARK(BM_TextSearchOneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSearchTwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSearchPrefix)->Unit(benchmark::kMillisecond);

}  // namespace
