// TEXTSEARCH answered from the full-text index over 100,000 rows whose title holds 12 words
// from a vocabulary of 5,000 (one word, two words and a prefix, each search building the bitmap
// of the records that pass), beside SQLite FTS5 on the same rows. The engine's table is filled
// through the cursor's append, which keeps the text index; each search's count is checked
// against a plain word split of the rows. The tables are filled once, outside the timings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "sqlite_database.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kRows = 100000;
constexpr std::int32_t kWordsPerRow = 12;
constexpr std::int32_t kVocabulary = 5000;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Word n spelled in letters, so that every word is a word to the splitter.
std::string Word(std::int32_t n) {
  std::string word = "w";
  do {
    word += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n > 0);
  return word;
}

// The rows' titles, the same for both sides.
std::vector<std::string> Titles() {
  std::mt19937 random(100000);
  std::vector<std::string> titles(kRows);
  for (std::string& title : titles) {
    for (std::int32_t i = 0; i < kWordsPerRow; ++i) {
      if (i > 0) title += ' ';
      title += Word(static_cast<std::int32_t>(random() % kVocabulary));
    }
  }
  return titles;
}

// Rows holding every word of the search text; a word ending in '*' is a prefix.
std::int64_t CountBySplitting(const std::vector<std::string>& titles,
                              const std::string& search_text) {
  std::vector<std::string> wanted;
  std::istringstream words(search_text);
  for (std::string word; words >> word;) wanted.push_back(word);
  std::int64_t count = 0;
  for (const std::string& title : titles) {
    std::vector<std::string> held;
    std::istringstream split(title);
    for (std::string word; split >> word;) held.push_back(word);
    bool all = true;
    for (const std::string& want : wanted) {
      const bool prefix = want.back() == '*';
      const std::string stem = prefix ? want.substr(0, want.size() - 1) : want;
      bool found = false;
      for (const std::string& word : held) {
        found = found || (prefix ? word.starts_with(stem) : word == stem);
      }
      all = all && found;
    }
    count += all ? 1 : 0;
  }
  return count;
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
  // Each title as a new record through the cursor's append, in one transaction.
  void Fill() {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    std::vector<std::uint8_t> value;
    directory_.StartTransaction(false, {"Texts"});
    for (const std::string& title : Titles()) {
      if (first_words_.empty()) {
        first_words_ = title.substr(0, title.find(' ', title.find(' ') + 1));
      }
      cursor_.InitRecord(record);
      value.assign(title.begin(), title.end());
      value.push_back(0);
      cursor_.PutField(1, record, std::span<const std::uint8_t>(value));
      cursor_.AppendRecord(record, false, true, false, false, false);
    }
    directory_.CommitTransaction(true, true, false);
  }

  testing_support::TempDir dir_;
  dbe::TEngineInstance instance_;
  dbe::TDataSession& session_ = *instance_.DataEngine().CreateSession();
  dbe::TDataDirectory directory_{session_, dir_.str() + "/", "db"};
  dbe::TDataCursor cursor_{directory_};
  std::string first_words_;
};

// The same titles in an FTS5 table.
class SqliteTexts {
 public:
  SqliteTexts() {
    db_.Exec("CREATE VIRTUAL TABLE texts USING fts5(title)");
    db_.Exec("BEGIN");
    sqlite3_stmt* insert = db_.Prepare("INSERT INTO texts (title) VALUES (?)");
    for (const std::string& title : Titles()) {
      sqlite3_bind_text(insert, 1, title.c_str(), static_cast<int>(title.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) db_.Fail();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db_.Exec("COMMIT");
  }

  std::int64_t Count(const std::string& search_text) {
    sqlite3_stmt* query = db_.Prepare("SELECT count(*) FROM texts WHERE texts MATCH ?");
    sqlite3_bind_text(query, 1, search_text.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(query) != SQLITE_ROW) db_.Fail();
    const std::int64_t count = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return count;
  }

 private:
  testing_support::TempDir folder_;
  SqliteDatabase db_{folder_.str() + "/texts.db"};
};

struct Tables {
  std::vector<std::string> titles = Titles();
  TextTable engine;
  SqliteTexts sqlite;
};

Tables& Shared() {
  static Tables tables;  // built once for every benchmark of the program
  return tables;
}

void Search(benchmark::State& state, const std::string& search_text) {
  Tables& tables = Shared();
  dbe::TDataBitmap found;
  double engine_ms = 0;
  double sqlite_ms = 0;
  std::int64_t sqlite_count = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    tables.engine.Cursor().TextSearchRecords(1, search_text, found);
    engine_ms = MillisecondsSince(start);
    start = Clock::now();
    sqlite_count = tables.sqlite.Count(search_text);
    sqlite_ms = MillisecondsSince(start);
  }
  const std::int64_t expected = CountBySplitting(tables.titles, search_text);
  const std::int64_t engine_count = found.CountSet();
  if (engine_count != expected || sqlite_count != expected) {
    state.SkipWithError(("records: engine " + std::to_string(engine_count) + ", SQLite " +
                         std::to_string(sqlite_count) + ", expected " + std::to_string(expected))
                            .c_str());
  }
  state.counters["records"] = static_cast<double>(engine_count);
  state.counters["engine_ms"] = engine_ms;
  state.counters["sqlite_ms"] = sqlite_ms;
  state.counters["ratio"] = engine_ms / sqlite_ms;
}

void BM_TextSearchOneWord(benchmark::State& state) { Search(state, Word(17)); }
void BM_TextSearchTwoWords(benchmark::State& state) {
  Search(state, Shared().engine.FirstWords());
}
void BM_TextSearchPrefix(benchmark::State& state) { Search(state, Word(17).substr(0, 3) + "*"); }

BENCHMARK(BM_TextSearchOneWord)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSearchTwoWords)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSearchPrefix)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
