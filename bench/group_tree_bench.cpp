// The group tree list with 10,000 groups: finding every node by its key (what a view does for
// each of its items on a refresh) beside the same look-ups in a plain hash map of the keys, and
// reading the whole tree from its dataset. Prints the look-up figures and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "counter_reporter.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/db_tree_list.h"
#include "platform/classlib/field.h"
#include "platform/classlib/memory_data_set.h"

namespace {

constexpr int kGroups = 10000;

// Groups 1..kGroups, each below a random earlier one (group 1 at the top), so the tree is
// both wide and deep.
struct GroupTree {
  GroupTree() {
    data_set.Open();
    std::mt19937 random(11);
    for (int index = 1; index <= kGroups; ++index) {
      data_set.Append();
      data_set.FieldByName("Index").SetAsInteger(index);
      const int parent = index == 1 ? 0 : std::uniform_int_distribution<int>(1, index - 1)(random);
      data_set.FieldByName("ParentId").SetAsInteger(parent);
      data_set.FieldByName("Ordering").SetAsFloat(static_cast<double>(index % 97));
      data_set.FieldByName("Title").SetAsString("Group " + std::to_string(index));
      data_set.Post();
    }
    data_set.First();
    source.SetDataSet(&data_set);
    tree.SetColumns({"Index", "Ordering", "Title"}, /*sort_column=*/1);
    tree.SetDataSource(&source);
  }

  classlib_test::MemoryDataSet data_set{{{"Index", classlib::ftInteger},
                                         {"ParentId", classlib::ftInteger},
                                         {"Ordering", classlib::ftFloat},
                                         {"Title", classlib::ftString, 40}}};
  classlib::TDataSource source;
  classlib::TDBTreeList tree{"tree"};
};

GroupTree& Tree() {
  static GroupTree tree;
  return tree;
}

void BM_TreeFindEveryNode(benchmark::State& state) {
  classlib::TDBTreeList& tree = Tree().tree;
  benchmark::DoNotOptimize(tree.TopNodes().size());
  for (auto _ : state) {
    for (std::int64_t key = 1; key <= kGroups; ++key) benchmark::DoNotOptimize(tree.FindNode(key));
  }
  state.counters["lookups_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kGroups, benchmark::Counter::kIsRate);
}

void BM_HashMapFindEveryKey(benchmark::State& state) {
  std::unordered_map<std::int64_t, const void*> map;
  for (std::int64_t key = 1; key <= kGroups; ++key) map.emplace(key, &map);
  for (auto _ : state) {
    for (std::int64_t key = 1; key <= kGroups; ++key) benchmark::DoNotOptimize(map.find(key));
  }
  state.counters["lookups_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kGroups, benchmark::Counter::kIsRate);
}

void BM_TreeReadNodes(benchmark::State& state) {
  classlib::TDBTreeList& tree = Tree().tree;
  for (auto _ : state) {
    tree.Reload();
    benchmark::DoNotOptimize(tree.TopNodes().size());
  }
}

BENCHMARK(BM_TreeFindEveryNode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HashMapFindEveryKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeReadNodes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndSummarise(argc, argv, [](const bench::CounterReporter& report) {
    const auto tree = report.Counter("BM_TreeFindEveryNode", "lookups_per_second");
    const auto map = report.Counter("BM_HashMapFindEveryKey", "lookups_per_second");
    if (!tree || !map || *tree <= 0) return;
    std::printf("tree node look-ups %8.2f M/s   hash map %8.2f M/s   ratio (map/tree) %.2f\n",
                *tree / 1e6, *map / 1e6, *map / *tree);
  });
}
