// A filter that tests records from the values kept by the scans before it shows what a scan
// of the records shows, also after this cursor, another cursor or another session wrote.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filter_fixture.h"

namespace dbe::testing {
namespace {

bool HoldsPart(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class KeptValuesTest : public OwnTableTest {
 protected:
  KeptValuesTest() {
    Filters().KeepValues = true;
    // Every record is tested, none answered by an index.
    Filters().OptimizeFilters = false;
  }
  void TearDown() override {
    Filters().KeepValues = false;
    FilterTest::TearDown();
  }

  // The ids shown by a fresh filter of the text, the way a dataset refilters.
  std::vector<std::int32_t> Refilter(const std::string& text) {
    Filters().DropFilter(nullptr);
    AddActive(text);
    return Shown();
  }

  void ExpectRefilter(const std::string& text, const std::function<bool(const ClipRow&)>& passes,
                      const char* step) {
    SCOPED_TRACE(std::string(step) + ": " + text);
    EXPECT_EQ(Refilter(text), Expected(passes, 0));
  }

  static TDataSession& SecondSession(TDataEngine& engine) { return *engine.CreateSession(); }
};

TEST_F(KeptValuesTest, RefiltersFromKeptValuesShowWhatTheRecordsShow) {
  const struct {
    const char* name;
    std::string text;
    std::function<bool(const ClipRow&)> passes;
  } cases[] = {
      {"a word in one of two texts", "Lower(ClipText) LIKE '%ta%' OR Lower(Title) LIKE '%ta%'",
       [](const ClipRow& r) { return HoldsPart(r.text, "ta") || HoldsPart(r.title, "ta"); }},
      {"a negated word", "NOT (ClipText LIKE '%alpha%')",
       [](const ClipRow& r) { return !HoldsPart(r.text, "alpha"); }},
      {"a group or an application", "ParentId = 3 OR Application = 'mail'",
       [](const ClipRow& r) { return r.parent == 3 || r.application == "mail"; }},
      {"a NULL", "Rating IS NULL", [](const ClipRow& r) { return !r.rating.has_value(); }},
      {"a number and a word", "Weight > 4 AND Description LIKE '%e%'",
       [](const ClipRow& r) { return r.weight > 4 && HoldsPart(r.description, "e"); }},
  };
  for (const auto& row : cases) {
    ExpectRefilter(row.text, row.passes, "first scan");
    EXPECT_GT(Filters().KeptValues().SizeBytes(), 0);
    ExpectRefilter(row.text, row.passes, "from kept values");
  }
  // Rows kept for one filter serve the next over the same fields.
  ExpectRefilter(cases[1].text, cases[1].passes, "kept fields reused");
}

// Writes between refilters by this cursor, another cursor of the session and a cursor of
// another session: an append, a modify and a delete each.
TEST_F(KeptValuesTest, WritesBetweenRefiltersAreSeen) {
  const std::string text = "Lower(Title) LIKE '%zz%' OR ParentId = 3";
  const auto passes = [](const ClipRow& r) { return HoldsPart(r.title, "zz") || r.parent == 3; };
  TDataCursor same_session(table_.directory);
  same_session.Open("Clips", false);
  TDataDirectory other_directory{SecondSession(engine_), table_.dir.str() + "/", "db"};
  TDataCursor other_session(other_directory);
  other_session.Open("Clips", false);
  const struct {
    const char* name;
    TDataCursor& writer;
  } writers[] = {{"this cursor", cursor_},
                 {"another cursor", same_session},
                 {"another session", other_session}};
  for (const auto& row : writers) {
    SCOPED_TRACE(row.name);
    ExpectRefilter(text, passes, "kept");
    ExpectRefilter(text, passes, "from kept values");

    ClipRow added = rows_.front();
    added.id = static_cast<std::int32_t>(rows_.back().id) + 1;
    added.parent = 5;
    added.title = "zz appended";
    clip_rows::Append(row.writer, added);
    rows_.push_back(added);
    ExpectRefilter(text, passes, "appended");

    // A row outside the view gets a title that brings it in.
    Filters().DropFilter(nullptr);
    ClipRow& changed = *std::find_if(rows_.begin(), rows_.end(),
                                     [&](const ClipRow& r) { return !passes(r); });
    std::vector<std::uint8_t> record = LocateById(row.writer, changed.id, true);
    changed.title = "zz modified";
    clip_rows::PutText(row.writer, record, clip_rows::kTitle, changed.title);
    row.writer.ModifyRecord(record, true, false, false);
    ExpectRefilter(text, passes, "modified");

    Filters().DropFilter(nullptr);
    const std::int32_t deleted = changed.id;
    record = LocateById(row.writer, deleted, false);
    row.writer.DeleteRecord(record, false);
    std::erase_if(rows_, [deleted](const ClipRow& r) { return r.id == deleted; });
    ExpectRefilter(text, passes, "deleted");
  }
}

}  // namespace
}  // namespace dbe::testing
