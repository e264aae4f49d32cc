// The flat buffer index against an ordered map doing the same inserts, extracts and renumberings.
#include "dbengine/core/files/buffer_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dbengine/core/format/blob_file.h"
#include "memory_table_fixture.h"

namespace dbe {
namespace {

struct Scenario {
  const char* name;
  std::uint32_t seed;
  std::int32_t lowest;   // numbers drawn from lowest..lowest + span - 1
  std::int32_t span;
  int operations;
};

class BufferIndexTest : public MemoryTableTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  std::unique_ptr<TBuffer> NewBuffer(std::int32_t number) {
    auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
    buffer->SetNumber(number);
    return buffer;
  }
  // Every number the model holds is found as the same buffer, and numbers of the range (all of
  // a small one, an even spread of a large one) are found exactly when the model holds them.
  void ExpectSameAs(const TBufferIndex& index, const std::map<std::int32_t, TBuffer*>& model,
                    const Scenario& scenario) {
    ASSERT_EQ(index.Size(), model.size());
    for (const auto& [number, buffer] : model) ASSERT_EQ(index.Find(number), buffer) << number;
    const std::int32_t stride = std::max(1, scenario.span / 4096);
    for (std::int32_t n = scenario.lowest; n - scenario.lowest < scenario.span; n += stride) {
      const auto found = model.find(n);
      ASSERT_EQ(index.Find(n), found == model.end() ? nullptr : found->second) << n;
    }
  }
};

TEST_P(BufferIndexTest, AgreesWithAnOrderedMap) {
  const Scenario scenario = GetParam();
  std::mt19937 random(scenario.seed);
  std::uniform_int_distribution<std::int32_t> pick(scenario.lowest,
                                                   scenario.lowest + scenario.span - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  TBufferIndex index;
  std::map<std::int32_t, TBuffer*> model;
  for (int step = 0; step < scenario.operations; ++step) {
    const std::int32_t number = pick(random);
    const int what = kind(random);
    if (what < 5) {  // inserts outnumber removals: the array grows through several sizes
      std::unique_ptr<TBuffer> buffer = NewBuffer(number);
      TBuffer* raw = buffer.get();
      const bool fresh = !model.contains(number);
      ASSERT_EQ(index.Insert(number, std::move(buffer)), fresh);
      if (fresh) model[number] = raw;
    } else if (what < 8) {
      std::unique_ptr<TBuffer> taken = index.Extract(number);
      const auto found = model.find(number);
      ASSERT_EQ(taken.get(), found == model.end() ? nullptr : found->second);
      if (found != model.end()) model.erase(found);
    } else {
      const std::int32_t to = pick(random);
      const bool possible = model.contains(number) && !model.contains(to);
      TBuffer* const moved = possible ? model.at(number) : nullptr;
      ASSERT_EQ(index.Rekey(number, to), moved);
      if (possible) {
        model[to] = model[number];
        model.erase(number);
      }
    }
    if (step % 97 == 0) ExpectSameAs(index, model, scenario);
  }
  ExpectSameAs(index, model, scenario);
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.Find(scenario.lowest), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, BufferIndexTest,
    ::testing::Values(Scenario{"dense_small", 1, 1, 40, 2000},
                      Scenario{"dense_growing", 2, 1, 1500, 6000},
                      Scenario{"near_the_top", 3, INT32_MAX - 700, 700, 4000},
                      Scenario{"sparse", 4, 1, 1000000, 3000}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

class BufferIndexBasics : public MemoryTableTest {};

TEST_F(BufferIndexBasics, AnEmptyIndexFindsNothingAndRefusesARenumbering) {
  TBufferIndex index;
  EXPECT_EQ(index.Find(1), nullptr);
  EXPECT_EQ(index.Extract(1), nullptr);
  EXPECT_EQ(index.Rekey(1, 2), nullptr);
  auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
  TBuffer* raw = buffer.get();
  ASSERT_TRUE(index.Insert(7, std::move(buffer)));
  EXPECT_FALSE(index.Insert(7, std::make_unique<TBuffer>(table_.BlobFile())));
  EXPECT_EQ(index.Rekey(7, 7), nullptr);
  EXPECT_EQ(index.Rekey(7, 9), raw);
  EXPECT_EQ(index.Find(7), nullptr);
  EXPECT_EQ(index.Find(9), raw);
}

// Move renumbers the very buffer it is given, and only while the index holds that buffer under
// the buffer's number and nothing under the new one; a refusal changes nothing.
TEST_F(BufferIndexBasics, AMoveRenumbersOnlyTheBufferHeldUnderItsNumber) {
  struct Row {
    const char* name;
    bool stale;  // the buffer's Number is not the one it is held under
    std::int32_t to;
    bool moved;
  };
  const Row rows[] = {{"to a free number", false, 40, true},
                      {"to a held number", false, 8, false},
                      {"to its own number", false, 7, false},
                      {"a buffer held under another number", true, 40, false},
                      {"to no number", false, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferIndex index;
    std::vector<TBuffer*> held;
    for (std::int32_t number = 1; number <= 30; ++number) {
      auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
      held.push_back(buffer.get());
      ASSERT_TRUE(index.Insert(number, std::move(buffer)));
    }
    TBuffer& buffer = *held[6];  // held under 7
    if (row.stale) buffer.SetNumber(9);
    EXPECT_EQ(index.Move(buffer, row.to), row.moved);
    if (row.stale) buffer.SetNumber(7);
    EXPECT_EQ(index.Size(), 30u);
    EXPECT_EQ(index.Find(7), row.moved ? nullptr : &buffer);
    if (row.moved) {
      EXPECT_EQ(index.Find(row.to), &buffer);
      EXPECT_EQ(buffer.Number, row.to);
    }
    for (std::int32_t number = 1; number <= 30; ++number) {
      if (number == 7) continue;
      EXPECT_EQ(index.Find(number), held[static_cast<std::size_t>(number - 1)]);
    }
  }
}

// The index keys a buffer by its own Number: an insert and a renumbering set it, and a lookup,
// a refusal and an extract see the number a buffer was last given, whatever it held before.
TEST_F(BufferIndexBasics, ABufferCarriesTheNumberItIsHeldUnder) {
  struct Row {
    const char* name;
    std::int32_t stale;  // the Number the buffer holds before it goes in
    std::int32_t held;
    std::int32_t renumbered;
  };
  const Row rows[] = {{"no_number_yet", 0, 5, 6},
                      {"another_number", 900, 3, 1},
                      {"the_same_number", 12, 12, INT32_MAX}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferIndex index;
    auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
    buffer->SetNumber(row.stale);
    TBuffer* raw = buffer.get();
    ASSERT_TRUE(index.Insert(row.held, std::move(buffer)));
    EXPECT_EQ(raw->Number, row.held);
    if (row.stale != row.held) {
      EXPECT_EQ(index.Find(row.stale), nullptr);
    }
    EXPECT_EQ(index.Find(row.held), raw);
    ASSERT_EQ(index.Rekey(row.held, row.renumbered), raw);
    EXPECT_EQ(raw->Number, row.renumbered);
    EXPECT_EQ(index.Find(row.held), nullptr);
    EXPECT_FALSE(index.Insert(row.renumbered, std::make_unique<TBuffer>(table_.BlobFile())));
    EXPECT_EQ(index.Extract(row.renumbered).get(), raw);
    EXPECT_EQ(index.Size(), 0u);
  }
}

// Erasing entries out of a filled array (up to three quarters full: probe runs form, some
// wrapping past the array's end) keeps every other entry reachable, the freed slots take new entries, and a
// TakeAll empties the index for the next fill.
TEST_F(BufferIndexBasics, ErasingFromFilledArraysKeepsTheRestReachable) {
  struct Row {
    const char* name;
    std::int32_t first;
    std::int32_t count;
    std::int32_t erase_every;
  };
  const Row rows[] = {{"front_of_runs", 1, 32, 4},
                      {"every_other", 1, 32, 2},
                      {"across_growths", 1, 700, 3},
                      {"near_the_top", INT32_MAX - 31, 32, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferIndex index;
    std::map<std::int32_t, TBuffer*> model;
    for (std::int32_t i = 0; i < row.count; ++i) {
      auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
      model[row.first + i] = buffer.get();
      ASSERT_TRUE(index.Insert(row.first + i, std::move(buffer)));
    }
    for (std::int32_t i = 0; i < row.count; i += row.erase_every) {
      const std::int32_t number = row.first + i;
      ASSERT_EQ(index.Extract(number).get(), model.at(number)) << number;
      model.erase(number);
    }
    for (std::int32_t i = 0; i < row.count; ++i) {
      const auto found = model.find(row.first + i);
      ASSERT_EQ(index.Find(row.first + i), found == model.end() ? nullptr : found->second);
    }
    // The erased numbers come back into the freed room without a refusal.
    for (std::int32_t i = 0; i < row.count; i += row.erase_every) {
      ASSERT_TRUE(index.Insert(row.first + i, std::make_unique<TBuffer>(table_.BlobFile())));
    }
    EXPECT_EQ(index.Size(), static_cast<std::size_t>(row.count));
    std::vector<std::unique_ptr<TBuffer>> taken;
    index.TakeAll(taken);
    EXPECT_EQ(taken.size(), static_cast<std::size_t>(row.count));
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(row.first), nullptr);
    // The kept room serves the next fill.
    TBuffer* const again = taken.back().get();
    ASSERT_TRUE(index.Insert(row.first, std::move(taken.back())));
    EXPECT_EQ(index.Find(row.first), again);
    EXPECT_EQ(index.Size(), 1u);
  }
}

// A number held already is refused as such also when the array is full enough to grow for one
// more entry: the refusal leaves every entry where it was.
TEST_F(BufferIndexBasics, ARefusalAtTheGrowthBoundaryKeepsEveryEntry) {
  struct Row {
    const char* name;
    std::int32_t held;  // numbers 1..held are in the index
  };
  // The first array has 64 slots and grows when a 49th entry would fill it beyond three
  // quarters.
  const Row rows[] = {{"below", 47}, {"at", 48}, {"after_growth", 49}, {"large", 1000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferIndex index;
    std::vector<TBuffer*> held;
    for (std::int32_t n = 1; n <= row.held; ++n) {
      auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
      held.push_back(buffer.get());
      ASSERT_TRUE(index.Insert(n, std::move(buffer)));
    }
    for (const std::int32_t again : {std::int32_t{1}, row.held}) {
      EXPECT_FALSE(index.Insert(again, std::make_unique<TBuffer>(table_.BlobFile())));
    }
    ASSERT_EQ(index.Size(), static_cast<std::size_t>(row.held));
    for (std::int32_t n = 1; n <= row.held; ++n) {
      ASSERT_EQ(index.Find(n), held[static_cast<std::size_t>(n - 1)]) << n;
    }
    auto last = std::make_unique<TBuffer>(table_.BlobFile());
    TBuffer* raw = last.get();
    ASSERT_TRUE(index.Insert(row.held + 1, std::move(last)));
    EXPECT_EQ(index.Find(row.held + 1), raw);
    EXPECT_EQ(index.Size(), static_cast<std::size_t>(row.held) + 1);
  }
}

// A cache's appends come in ascending numbers, each past the highest held, into probe runs that
// earlier numbers, gaps left by removals and numbers put back below the highest all crowd;
// through every growth of the array and after a clear, each held number is found as its own
// buffer and each removed one is not. Runs of appends long and short, with removals dense and
// sparse.
TEST_F(BufferIndexBasics, AscendingAppendsStayFoundThroughGrowthGapsAndAClear) {
  struct Row {
    const char* name;
    std::int32_t appends;
    std::int32_t remove_every;  // each such appended number leaves a few appends later
    std::int32_t put_back_every;  // each such removed number comes back, below the highest
  };
  const Row rows[] = {{"short run, no gaps", 40, 0, 0},
                      {"long run, sparse gaps", 5000, 9, 0},
                      {"long run, dense gaps put back", 3000, 2, 3},
                      {"past one growth, gaps put back", 100, 3, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferIndex index;
    std::map<std::int32_t, TBuffer*> model;
    std::vector<std::int32_t> removed;
    const auto expect_same = [&](std::int32_t highest) {
      ASSERT_EQ(index.Size(), model.size());
      for (std::int32_t n = 1; n <= highest + 1; ++n) {
        const auto found = model.find(n);
        ASSERT_EQ(index.Find(n), found == model.end() ? nullptr : found->second) << n;
      }
    };
    for (int fill = 0; fill < 2; ++fill) {  // the second after a clear
      for (std::int32_t n = 1; n <= row.appends; ++n) {
        auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
        model[n] = buffer.get();
        ASSERT_TRUE(index.Insert(n, std::move(buffer))) << n;
        const std::int32_t leaving = n - 5;
        if (row.remove_every > 0 && leaving > 0 && leaving % row.remove_every == 0) {
          ASSERT_EQ(index.Extract(leaving).get(), model.at(leaving)) << leaving;
          model.erase(leaving);
          removed.push_back(leaving);
        }
        if (row.put_back_every > 0 && n % row.put_back_every == 0 && !removed.empty()) {
          const std::int32_t back = removed.front();
          removed.erase(removed.begin());
          auto again = std::make_unique<TBuffer>(table_.BlobFile());
          model[back] = again.get();
          ASSERT_TRUE(index.Insert(back, std::move(again))) << back;
        }
        // At each power of two, around which the array grows.
        if ((n & (n - 1)) == 0) expect_same(n);
      }
      expect_same(row.appends);
      index.Clear();
      model.clear();
      removed.clear();
      EXPECT_EQ(index.Size(), 0u);
      EXPECT_EQ(index.Find(1), nullptr);
    }
  }
}

// Handing every buffer over leaves an index that finds none of the numbers it held and takes
// them, more or fewer, again; a number past the highest held is never found, also after the
// highest left.
TEST_F(BufferIndexBasics, AllTakenTheIndexFillsAgain) {
  struct Row {
    const char* name;
    std::int32_t first_fill;
    std::int32_t second_fill;
  };
  const Row rows[] = {{"none, then some", 0, 5}, {"fewer", 48, 3}, {"more", 49, 300},
                      {"many, then one", 300, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferIndex index;
    for (std::int32_t n = 1; n <= row.first_fill; ++n) {
      ASSERT_TRUE(index.Insert(n, std::make_unique<TBuffer>(table_.BlobFile())));
    }
    std::vector<std::unique_ptr<TBuffer>> taken;
    taken.push_back(std::make_unique<TBuffer>(table_.BlobFile()));  // kept in front
    index.TakeAll(taken);
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(row.first_fill) + 1);
    std::vector<std::int32_t> numbers;
    for (std::size_t i = 1; i < taken.size(); ++i) numbers.push_back(taken[i]->Number);
    std::sort(numbers.begin(), numbers.end());
    for (std::int32_t n = 1; n <= row.first_fill; ++n) {
      ASSERT_EQ(numbers[static_cast<std::size_t>(n - 1)], n);
    }
    EXPECT_EQ(index.Size(), 0u);
    for (std::int32_t n = 0; n <= row.first_fill + 1; ++n) ASSERT_EQ(index.Find(n), nullptr) << n;
    std::vector<TBuffer*> held;
    for (std::int32_t n = 1; n <= row.second_fill; ++n) {
      taken.back()->SetNumber(0);
      held.push_back(taken.back().get());
      ASSERT_TRUE(index.Insert(n, std::move(taken.back())));
      taken.pop_back();
      if (taken.empty()) taken.push_back(std::make_unique<TBuffer>(table_.BlobFile()));
    }
    EXPECT_EQ(index.Size(), static_cast<std::size_t>(row.second_fill));
    for (std::int32_t n = 1; n <= row.second_fill; ++n) {
      ASSERT_EQ(index.Find(n), held[static_cast<std::size_t>(n - 1)]) << n;
      ASSERT_FALSE(index.Insert(n, std::make_unique<TBuffer>(table_.BlobFile()))) << n;
    }
    EXPECT_EQ(index.Find(row.second_fill + 1), nullptr);
    EXPECT_EQ(index.Find(-1), nullptr);
    // The highest leaves: below it everything stays; past it nothing is found.
    std::unique_ptr<TBuffer> top = index.Extract(row.second_fill);
    EXPECT_EQ(top.get(), held.back());
    EXPECT_EQ(index.Find(row.second_fill), nullptr);
    for (std::int32_t n = 1; n < row.second_fill; ++n) {
      ASSERT_EQ(index.Find(n), held[static_cast<std::size_t>(n - 1)]) << n;
    }
    // A renumbering past the highest is found under its new number only.
    if (row.second_fill > 1) {
      EXPECT_EQ(index.Rekey(1, 1000), held.front());
      EXPECT_EQ(index.Find(1000), held.front());
      EXPECT_EQ(index.Find(1), nullptr);
    }
  }
}

// A cache that reads more than it holds renumbers its least recent buffer at every miss. Walks
// with one buffer, a few, an array at its fill limit and many, over consecutive numbers and
// over numbers a power of two apart (whose homes crowd into long runs that wrap around the
// array's end), find every held buffer by its number after each step, and none that left.
TEST_F(BufferIndexBasics, ARenumberingWalkFindsEveryHeldBufferByItsNumber) {
  struct Row {
    const char* name;
    std::int32_t held;
    std::int32_t step;  // between the numbers of the walk
  };
  const Row rows[] = {{"one buffer", 1, 1},
                      {"two buffers", 2, 1},
                      {"an array of 64 at its fill limit", 48, 1},
                      {"48 numbers 64 apart", 48, 64},
                      {"many buffers", 700, 1},
                      {"many numbers 1024 apart", 700, 1024}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBufferIndex index;
    std::deque<TBuffer*> held;  // the least recent first
    std::int32_t next = 1;
    for (std::int32_t i = 0; i < row.held; ++i, next += row.step) {
      auto buffer = std::make_unique<TBuffer>(table_.BlobFile());
      held.push_back(buffer.get());
      ASSERT_TRUE(index.Insert(next, std::move(buffer)));
    }
    for (std::int32_t i = 0; i < 2 * row.held + 5; ++i, next += row.step) {
      TBuffer& victim = *held.front();
      const std::int32_t left = victim.Number;
      ASSERT_TRUE(index.Move(victim, next)) << next;
      EXPECT_EQ(victim.Number, next);
      held.pop_front();
      held.push_back(&victim);
      ASSERT_EQ(index.Size(), held.size());
      ASSERT_EQ(index.Find(left), nullptr) << left;
      for (TBuffer* buffer : held) ASSERT_EQ(index.Find(buffer->Number), buffer) << next;
    }
  }
}

}  // namespace
}  // namespace dbe
