// The clip view's quick search as the view runs it: a filter of Lower(x) LIKE terms over the
// clip table's five text fields (two of them memos read through BLOB access with the engine's
// default caches), added to a table cursor, activated and counted, on 100,000 rows; beside
// SQLite counting the same condition on the same rows. The count is checked on both sides
// against a plain substring search of the generated texts; the time is the second, warm run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "sqlite_database.h"
#include "support/temp_dir.h"
#include "workload_engine.h"

namespace {

constexpr int kRows = 100000;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One clip's text fields, in table order: keywords, application, title, description, text.
using ClipTexts = std::array<std::string, 5>;

// Adds whole words until the drawn length is reached, so the last word can overshoot max_length.
// The longest word has 18 characters: a keywords text drawn at 20 may stand at 19 and end at 38.
// The string fields of EngineClips (80, 128 and 160) leave room for this; a longer word or a
// higher maximum must still fit them.
std::string RandomText(std::mt19937& random, int min_length, int max_length) {
  static const char* const kWords[] = {"the", "clip", "Board", "http://example.org", "note",
                                       "quick", "Search", "manager", "text", "copy", "paste",
                                       "foo", "value", "list", "window", "Mail"};
  std::string text;
  const int length = min_length + static_cast<int>(random() % (max_length - min_length + 1));
  while (static_cast<int>(text.size()) < length) {
    if (!text.empty()) text += ' ';
    text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
  }
  return text;
}

// The seed is fixed, so each run searches the same texts and the expected count stays the same
// from run to run.
std::vector<ClipTexts> Clips() {
  std::mt19937 random(42);
  std::vector<ClipTexts> clips(kRows);
  for (ClipTexts& clip : clips) {
    // A braced list is evaluated from left to right, so the random draws follow the field order
    // and the texts don't depend on the compiler.
    clip = {RandomText(random, 3, 20), RandomText(random, 4, 12), RandomText(random, 20, 60),
            RandomText(random, 10, 80), RandomText(random, 50, 400)};
  }
  return clips;
}

// Only the text is lowered, so the term must already be in lower case. Each field is searched by
// itself, as in the SQL condition, so a match can't run over from one field into the next.
bool Holds(const ClipTexts& clip, const std::string& term) {
  return std::ranges::any_of(clip, [&](const std::string& text) {
    std::string lower = text;
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(term) != std::string::npos;
  });
}

// The view's condition for one term, as the clip view builds it.
std::string TermCondition(const std::string& term, bool memo_names) {
  // The term goes into the pattern as it stands, so it must hold no quote, % or _; "http" and
  // "foo" hold none. The outer brackets of the result matter too: Condition puts NOT before it,
  // which has to negate the whole OR chain and not just its first test.
  const std::string q = "'%" + term + "%'";
  const char* const text = memo_names ? "ClipText" : "cliptext";
  return std::string("(Lower(") + text + ") LIKE " + q + " OR Lower(Title) LIKE " + q +
         " OR Lower(Application) LIKE " + q + " OR Lower(Description) LIKE " + q +
         " OR Lower(UserKeywords) LIKE " + q + ")";
}

std::string Condition(bool engine) {
  return TermCondition("http", engine) + " AND NOT " + TermCondition("foo", engine);
}

class EngineClips {
 public:
  // Lays out and creates the table, then fills it through cursor_, the same cursor that Shown
  // later counts with.
  explicit EngineClips(const std::vector<ClipTexts>& clips) {
    namespace we = workload_engine;
    dbe::TTableDefinition definition;
    definition.LastAutoInc = -1;
    definition.Fields = {we::Field("Index", classlib::ftAutoInc, 0),
                         we::Field("UserKeywords", classlib::ftString, 80),
                         we::Field("Application", classlib::ftString, 128),
                         we::Field("Title", classlib::ftString, 160),
                         we::Field("Description", classlib::ftMemo, 0),
                         we::Field("ClipText", classlib::ftMemo, 0)};
    // Lays the fields one after another, each taking its PhysicalSize and one byte more: a field
    // of physical size 4 at offset 25 puts the next at 30. Field numbers start at 1, which is why
    // the loops below write fields 2 to 6.
    std::uint16_t offset = 25;
    for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
      definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
      definition.Fields[i].Offset = offset;
      offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
    }
    definition.PrimaryIndex = we::IndexOn("", 1, true);
    {
      // This cursor takes the table exclusively, so it lives in a block of its own and is gone
      // before cursor_ opens the same table.
      dbe::TDataCursor creator(directory_);
      creator.SetTableName("Clips");
      creator.Exclusive = true;
      creator.CreateTable(definition, false, false);
    }
    cursor_.Open("Clips", false);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    for (std::size_t row = 0; row < clips.size(); ++row) {
      // Rows are written in transactions of 1,000, begun at rows 0, 1000, 2000 and so on. The
      // commit below falls on rows 999, 1999 and so on, and also on the last row, so a count such
      // as 2,500 doesn't leave its final 500 uncommitted.
      if (row % 1000 == 0) directory_.StartTransaction(false, {"Clips"});
      // One buffer serves all rows, so it is initialised anew for each. Field 1, the
      // auto-increment Index, is not written here.
      cursor_.InitRecord(record);
      // Field 2 takes text 0 and field 6 takes text 4, so the order of ClipTexts must match the
      // field list above.
      for (std::int32_t field = 2; field <= 4; ++field) PutText(record, field, clips[row][field - 2]);
      for (std::int32_t field = 5; field <= 6; ++field) PutMemo(record, field, clips[row][field - 2]);
      cursor_.AppendRecord(record, false, true, false, false, false);
      if (row % 1000 == 999 || row + 1 == clips.size()) {
        directory_.CommitTransaction(true, true, false);
      }
    }
  }

  // The view's rows: the filter added, activated, counted and dropped.
  std::int32_t Shown() { return workload_engine::Side::Count(cursor_, Condition(true)); }

 private:
  // The length counts the terminating zero, so it is stored with the text; PutMemo passes the bare
  // length instead.
  void PutText(std::vector<std::uint8_t>& record, std::int32_t field, const std::string& text) {
    cursor_.PutField(field, record,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
  }
  void PutMemo(std::vector<std::uint8_t>& record, std::int32_t field, const std::string& text) {
    // The blob is opened for writing before PutBlob fills it. Both calls take the record buffer,
    // so the memos are written before AppendRecord stores that buffer.
    cursor_.OpenBlob(field, record, dbe::kBlobReadWrite, false, true);
    cursor_.PutBlob(field, record, 0, text.data(), static_cast<std::int32_t>(text.size()), false);
  }

  // The order is needed: the session comes from the instance, the directory from the session and
  // the folder, and the cursor from the directory. Destruction runs the other way, so the folder
  // is removed last.
  testing_support::TempDir folder_;
  dbe::TEngineInstance instance_;
  dbe::TDataSession& session_ = *instance_.DataEngine().CreateSession();
  dbe::TDataDirectory directory_{session_, folder_.str() + "/", "Bench"};
  dbe::TDataCursor cursor_{directory_};
};

class SqliteClips {
 public:
  explicit SqliteClips(const std::vector<ClipTexts>& clips) {
    db_.Exec("CREATE TABLE clips (id INTEGER PRIMARY KEY, userkeywords TEXT, application TEXT, "
             "title TEXT, description TEXT, cliptext TEXT)");
    // A single transaction spans all the inserts; without it SQLite would commit each row by
    // itself.
    db_.Exec("BEGIN");
    sqlite3_stmt* insert = db_.Prepare(
        "INSERT INTO clips (userkeywords, application, title, description, cliptext) "
        "VALUES (?, ?, ?, ?, ?)");
    for (const ClipTexts& clip : clips) {
      for (int i = 0; i < 5; ++i) {
        // SQLITE_STATIC tells SQLite not to copy the text, so the clip's strings must stay
        // unchanged until the step below is done.
        sqlite3_bind_text(insert, i + 1, clip[static_cast<std::size_t>(i)].c_str(), -1,
                          SQLITE_STATIC);
      }
      if (sqlite3_step(insert) != SQLITE_DONE) db_.Fail();
      // A statement must be reset before it can be stepped again; the next clip then overwrites
      // all five bindings.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db_.Exec("COMMIT");
  }

  // Steps twice on purpose: the first step yields the single count row, and the second must report
  // the end of the statement.
  std::int32_t Shown() {
    const std::string sql = "SELECT count(*) FROM clips WHERE " + Condition(false);
    sqlite3_stmt* count = db_.Prepare(sql.c_str());
    if (sqlite3_step(count) != SQLITE_ROW) db_.Fail();
    const std::int32_t shown = sqlite3_column_int(count, 0);
    if (sqlite3_step(count) != SQLITE_DONE) db_.Fail();
    sqlite3_finalize(count);
    return shown;
  }

 private:
  testing_support::TempDir folder_;
  SqliteDatabase db_{folder_.str() + "/clips.db"};
};

// Builds both tables before the loop, so the engine_ms and sqlite_ms counters cover only counting.
// The benchmark's own time is wider, as it also takes in the warm-up runs.
void BM_QuickSearchView(benchmark::State& state) {
  const std::vector<ClipTexts> clips = Clips();
  const auto expected = static_cast<std::int32_t>(std::ranges::count_if(
      clips, [](const ClipTexts& clip) { return Holds(clip, "http") && !Holds(clip, "foo"); }));
  EngineClips engine(clips);
  SqliteClips sqlite(clips);
  for (auto _ : state) {
    engine.Shown();  // warm
    auto start = Clock::now();
    const std::int32_t engine_shown = engine.Shown();
    const double engine_ms = MillisecondsSince(start);
    sqlite.Shown();
    start = Clock::now();
    const std::int32_t sqlite_shown = sqlite.Shown();
    const double sqlite_ms = MillisecondsSince(start);
    if (engine_shown != expected || sqlite_shown != expected) {
      state.SkipWithError("a side showed other rows than the texts hold");
    }
    state.counters["engine_ms"] = engine_ms;
    state.counters["sqlite_ms"] = sqlite_ms;
    // Above 1 the engine is the slower side: 30 ms against 20 gives 1.5.
    state.counters["ratio"] = engine_ms / sqlite_ms;
    state.counters["shown"] = engine_shown;
    state.counters["expected"] = expected;
  }
}

}  // namespace

BENCHMARK(BM_QuickSearchView)->Iterations(1)->Unit(benchmark::kMillisecond);
