// Word searches through filters agree with a brute-force word split of the rows: answered from
// the full-text index when optimized (no expression host is needed then) and record by record
// through the filters' own host otherwise, while rows are appended, modified and deleted.
#include <gtest/gtest.h>

#include "dbengine/filters/filter_optimizer.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

class TextSearchTest : public OwnTableTest {
 protected:
  void TearDown() override {
    Filters().Host = default_host_;
    OwnTableTest::TearDown();
  }

  void SetText(std::int32_t id, const std::string& text) {
    Filters().DropFilter(nullptr);
    std::vector<std::uint8_t> record = LocateById(cursor_, id, true);
    clip_rows::PutText(cursor_, record, clip_rows::kClipText, text);
    cursor_.ModifyRecord(record, true, false, false);
    RowById(id)->text = text;
  }

  void Delete(std::int32_t id) {
    Filters().DropFilter(nullptr);
    std::vector<std::uint8_t> record = LocateById(cursor_, id, false);
    cursor_.DeleteRecord(record, false);
    std::erase_if(rows_, [id](const ClipRow& r) { return r.id == id; });
  }

  void AppendText(const std::string& text) {
    ClipRow added = rows_.front();
    added.id = rows_.back().id + 1;
    added.text = text;
    clip_rows::Append(cursor_, added);
    rows_.push_back(added);
  }

  // Every search, optimized (from the index, without a host) and record by record (through
  // the default host), shows exactly the rows a word split finds; NOT shows the others.
  void ExpectSearchesAgree(const char* step) {
    const char* const searches[] = {"alpha", "http mail", "qu*", "tab* ZETA", "fresh",
                                    "nosuchword"};
    for (const char* search : searches) {
      for (const bool negated : {false, true}) {
        for (const bool optimized : {true, false}) {
          SCOPED_TRACE(std::string(step) + ": " + search + (negated ? " negated" : "") +
                       (optimized ? " optimized" : " by records"));
          Filters().OptimizeFilters = optimized;
          Filters().Host = optimized ? nullptr : default_host_;
          const std::string condition = std::string("TEXTSEARCH('") + search + "' IN ClipText)";
          TFilter& filter = AddActive(negated ? "NOT " + condition : condition);
          EXPECT_EQ(filter.Level() != kUnOptimized, optimized);
          std::string lowered(search);
          for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          EXPECT_EQ(Shown(), Expected([&](const ClipRow& r) {
                      return clip_rows::HoldsEveryWord(r.text, lowered) != negated;
                    }, 0));
          Filters().DropFilter(&filter);
        }
      }
    }
    Filters().OptimizeFilters = true;
    Filters().Host = default_host_;
  }

  TExpressionHost* default_host_ = Filters().Host;
};

TEST_F(TextSearchTest, SearchesAgreeWithAWordSplitThroughChanges) {
  ExpectSearchesAgree("as created");
  AppendText("fresh alpha http");
  AppendText("quiet zebra");
  ExpectSearchesAgree("appended");
  SetText(rows_[3].id, "fresh words only");
  SetText(rows_[5].id, "");
  SetText(rows_.back().id, "table zeta copy");
  ExpectSearchesAgree("modified");
  Delete(rows_[0].id);
  Delete(rows_[rows_.size() - 2].id);
  ExpectSearchesAgree("deleted");
}

TEST_F(TextSearchTest, DefaultHostCountsOccurrences) {
  SetText(rows_[0].id, "copy copy link copy");
  SetText(rows_[1].id, "link");
  AddActive("TEXTOCCURS('copy' IN ClipText) = 3");
  EXPECT_EQ(Shown(), Expected([](const ClipRow& r) {
              std::istringstream words(r.text);
              int count = 0;
              for (std::string word; words >> word;) count += word == "copy" ? 1 : 0;
              return count == 3;
            }, 0));
}

}  // namespace
}  // namespace dbe::testing
