// The clip view's quick-search condition over the clip table's text fields, evaluated on
// 100,000 in-memory clip records as a table cursor's filter does (parsed, verified, reduced,
// then evaluated per record). Reports records per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/sql/column_field_list.h"
#include "dbengine/sql/column_record.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/expression_reducer.h"
#include "dbengine/sql/expression_verifier.h"

namespace {

constexpr int kRecords = 100000;

std::string QuickSearchTerm(const std::string& term) {
  const std::string q = "'%" + term + "%'";
  return "(Lower(ClipText) LIKE " + q + " OR Lower(Title) LIKE " + q +
         " OR Lower(Application) LIKE " + q + " OR Lower(Description) LIKE " + q +
         " OR Lower(UserKeywords) LIKE " + q + ")";
}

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

void QuickSearchFilter(benchmark::State& state) {
  dbe::TEngineInstance engine;
  dbe::TColumnFieldList fields;
  fields.Add("UserKeywords", classlib::ftString, 80);
  fields.Add("Application", classlib::ftString, 128);
  fields.Add("Title", classlib::ftString, 160);
  fields.Add("Description", classlib::ftMemo);
  fields.Add("ClipText", classlib::ftMemo);

  std::mt19937 random(42);
  std::vector<dbe::TColumnRecord> records(kRecords);
  for (dbe::TColumnRecord& record : records) {
    if (random() % 4 == 0) record.SetText(1, RandomText(random, 3, 20));
    record.SetText(2, RandomText(random, 4, 12));
    record.SetText(3, RandomText(random, 20, 60));
    if (random() % 3 == 0) record.SetText(4, RandomText(random, 10, 80));
    record.SetText(5, RandomText(random, 50, 400));
  }

  dbe::TExpressionParser parser;
  parser.ErrorCode = dbe::LEDRA_INVALIDFILTER;
  parser.SourceName = "filter expression";
  parser.SetExpression(QuickSearchTerm("http") + " AND NOT " + QuickSearchTerm("foo"), 1, 1);
  parser.NextToken();
  std::unique_ptr<dbe::TExpToken> tree = parser.ParseExpression(dbe::kAllowPredicates);
  dbe::TExpressionVerifier verifier;
  verifier.ErrorCode = dbe::LEDRA_INVALIDFILTER;
  verifier.SourceName = "filter expression";
  fields.Install(verifier);
  verifier.Verify(*tree, true, true);
  const dbe::TEvaluationContext context{nullptr, nullptr, &dbe::TColumnRecord::FillColumn, 0,
                                        nullptr};
  std::unique_ptr<dbe::TExpToken> filter = dbe::ReduceExpression(tree.get(), context, false, false);

  std::int64_t matches = 0;
  for (auto _ : state) {
    for (const dbe::TColumnRecord& record : records) {
      dbe::EvaluateExpression(*filter, &record, nullptr, &dbe::TColumnRecord::FillColumn, 0);
      matches += filter->Value[0] != 0 ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRecords),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(QuickSearchFilter)->Unit(benchmark::kMillisecond);

}  // namespace
