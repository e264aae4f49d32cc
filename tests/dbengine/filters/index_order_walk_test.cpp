// A filtered view walked in the order of an index, along the index or through its key list: the
// records come in the order the cursor shows them, forwards and backwards, a walk without the list
// that stops early steps over only the keys up to the records it took, and a key list left for
// later is built when navigation asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

class IndexOrderWalkTest : public SharedTableTest {
 protected:
  void TearDown() override {
    Filters().DeferKeyList = false;
    SharedTableTest::TearDown();
  }

  // The ids of the first limit records the walk gives, and the keys it stepped over.
  std::vector<std::int32_t> Walk(std::int32_t index, bool backward, std::size_t limit,
                                 std::int64_t* stepped = nullptr) {
    std::vector<std::int32_t> ids;
    const TReadScope read(cursor_);
    const std::int64_t keys = Filters().WalkInIndexOrder(
        index, backward, [&](std::span<const std::uint8_t> record) {
          ids.push_back(clip_rows::IdOf(cursor_, record));
          return ids.size() < limit;
        });
    if (stepped != nullptr) *stepped = keys;
    return ids;
  }
};

TEST_F(IndexOrderWalkTest, GivesTheCursorsOrderBothWays) {
  struct Case {
    const char* filter;
    std::int32_t index;
  };
  const Case cases[] = {{"ParentId = 3", 0},
                        {"ParentId = 3", clip_rows::kByTitle},
                        {"ParentId <> 3", clip_rows::kBySizeDescending},
                        {"Rating >= 4 AND ParentId < 10", clip_rows::kByParent},
                        {"Title LIKE 'a%'", clip_rows::kByRating},
                        {"ParentId = 99", 0}};
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  for (const Case& row : cases) {
    // Deferred, the walk steps along the index; else it reads the key list.
    for (const bool deferred : {true, false}) {
      SCOPED_TRACE(std::string(row.filter) + " over index " + std::to_string(row.index) +
                   (deferred ? ", stepping" : ", from the list"));
      Filters().DeferKeyList = deferred;
      cursor_.SetIndexNumber(row.index);
      AddActive(row.filter);
      const std::vector<std::int32_t> forwards = Walk(row.index, false, kAll);
      const std::vector<std::int32_t> backwards = Walk(row.index, true, kAll);
      const std::vector<std::int32_t> shown = Shown();
      EXPECT_EQ(forwards, shown);
      EXPECT_EQ(backwards, std::vector<std::int32_t>(shown.rbegin(), shown.rend()));
      Filters().DropFilter(nullptr);
    }
  }
}

// The newest two of a group: the walk ends on the second one, having stepped over exactly the
// keys from the highest down to it.
TEST_F(IndexOrderWalkTest, StopsAfterTheRecordsItTook) {
  std::vector<std::int32_t> group;
  for (const ClipRow& row : rows_) {
    if (row.parent == 3) group.push_back(row.id);
  }
  std::ranges::sort(group, std::greater<>());
  ASSERT_GE(group.size(), 2u);
  const auto keys_from_top = std::ranges::count_if(
      rows_, [&](const ClipRow& row) { return row.id >= group[1]; });
  Filters().DeferKeyList = true;
  AddActive("ParentId = 3");
  std::int64_t stepped = 0;
  EXPECT_EQ(Walk(0, true, 2, &stepped), std::vector<std::int32_t>(group.begin(), group.begin() + 2));
  EXPECT_EQ(stepped, keys_from_top);
  EXPECT_LT(stepped, static_cast<std::int64_t>(rows_.size()));
}

// Given a buffer, the walk reads each record into it, filtered or not, stepping or from the list:
// the same records, each visit's bytes those of the buffer.
TEST_F(IndexOrderWalkTest, ReadsIntoTheCallersBuffer) {
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  for (const char* filter : {"", "ParentId = 3"}) {
    for (const bool deferred : {true, false}) {
      SCOPED_TRACE(std::string(filter) + (deferred ? ", stepping" : ", from the list"));
      Filters().DeferKeyList = deferred;
      if (*filter != 0) AddActive(filter);
      const std::vector<std::int32_t> expected = Walk(clip_rows::kByTitle, true, kAll);
      std::vector<std::uint8_t> buffer;
      std::vector<std::int32_t> ids;
      bool in_buffer = true;
      {
        const TReadScope read(cursor_);
        Filters().WalkInIndexOrder(
            clip_rows::kByTitle, true,
            [&](std::span<const std::uint8_t> record) {
              in_buffer = in_buffer && record.data() == buffer.data() &&
                          record.size() == buffer.size();
              ids.push_back(clip_rows::IdOf(cursor_, record));
              return true;
            },
            &buffer);
      }
      EXPECT_TRUE(in_buffer);
      EXPECT_EQ(ids, expected);
      EXPECT_FALSE(ids.empty());
      Filters().DropFilter(nullptr);
    }
  }
}

// Deferred, the key list is built when the cursor first moves, for the index it moves on.
TEST_F(IndexOrderWalkTest, DeferredKeyListServesNavigation) {
  Filters().DeferKeyList = true;
  cursor_.SetIndexNumber(clip_rows::kByTitle);
  AddActive("ParentId < 6");
  const auto passes = [](const ClipRow& row) { return row.parent < 6; };
  EXPECT_EQ(Shown(), Expected(passes, clip_rows::kByTitle));
  EXPECT_EQ(cursor_.GetRecordCount(),
            static_cast<std::int32_t>(std::ranges::count_if(rows_, passes)));
  cursor_.SetIndexNumber(clip_rows::kByParent);
  EXPECT_EQ(Shown(), Expected(passes, clip_rows::kByParent));
}

}  // namespace
}  // namespace dbe::testing
