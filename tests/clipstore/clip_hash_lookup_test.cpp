// The capture's duplicate lookup by hash: the newest clip of the hash within the groups, equal
// to what the duplicate statement over ParentId and HashText finds.
#include "clipstore/clip_hash_lookup.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "clip_store_fixture.h"
#include "platform/classlib/variant.h"

namespace clipstore {
namespace {

// Checks the hash lookup against an SQL statement that answers the same question, and the group
// walk that yields the list of groups to search. The constructor starts the store, so each test
// begins with an open database and the default groups. Tests add clips with chosen hashes or
// groups with chosen parents, then compare results by Index, where a higher Index means a newer
// clip. The last test checks that a lookup leaves the shared clip table's cursor and index order
// alone.
class ClipHashLookupTest : public ClipStoreTest {
 protected:
  ClipHashLookupTest() { Start(); }

  // A clip in the group with the hash; no hash leaves HashText NULL.
  std::int32_t AddHashed(std::int32_t group, std::optional<std::uint32_t> hash) {
    Clip clip;
    clip.parent = group;
    const std::int32_t index = AddClip(clip);
    if (hash) {
      dbc::TLEDRATable& clips = Store().TableClips;
      // Edit works on the current row, so this relies on AddClip leaving the cursor on the clip it
      // has just added.
      clips.Edit();
      // The column holds a signed integer, so a hash with the high bit set is stored as a negative
      // number: 0x9ABCDEF0 becomes -1698898192. ByStatement makes the same cast, otherwise its
      // comparison would miss such clips.
      clips.FieldByName("HashText").SetAsInteger(static_cast<std::int32_t>(*hash));
      clips.Post();
    }
    return index;
  }

  // The same search as one statement.
  std::int32_t ByStatement(std::uint32_t hash, const std::deque<std::int32_t>& groups) {
    std::string scope;
    for (std::int32_t id : groups) {
      // Groups {2, 3, 4} give "ParentId = 2 OR ParentId = 3 OR ParentId = 4". An empty list would
      // leave empty parentheses and no valid statement, so callers must not pass one.
      scope += (scope.empty() ? "ParentId = " : " OR ParentId = ") + std::to_string(id);
    }
    dbc::TLEDRAQuery& query = Store().LEDRAQueryClipHelper;
    query.Close();
    // The parentheses around the scope are needed because AND binds tighter than OR; without them
    // the hash would be tested for the last group only. Descending order with TOP 1 picks the
    // highest Index.
    query.SQL().SetText("SELECT INDEX FROM ClipTable WHERE (" + scope + ") AND (HashText = " +
                        std::to_string(static_cast<std::int32_t>(hash)) +
                        ") ORDER BY INDEX DESC TOP 1");
    query.Open();
    const std::int32_t found = query.IsEmpty() ? -1 : query.FieldByName("Index").AsInteger();
    query.Close();
    return found;
  }
};

TEST_F(ClipHashLookupTest, FindsTheNewestClipOfTheHashWithinTheGroups) {
  constexpr std::uint32_t kHigh = 0x9ABCDEF0u;  // negative as the stored integer
  const std::int32_t old_in_new = AddHashed(4, 77);
  AddHashed(5, 77);
  // This is the newest clip with hash 77, so it wins for groups {2, 3, 4}. For {4} alone it is out
  // of scope, and the first clip added is the answer.
  const std::int32_t newest_in_old = AddHashed(3, 77);
  AddHashed(4, std::nullopt);
  const std::int32_t high = AddHashed(4, kHigh);
  AddHashed(9, kHigh);
  AddHashed(4, 78);

  const struct {
    const char* name;
    std::uint32_t hash;
    std::deque<std::int32_t> groups;
    std::int32_t expected;
  } kCases[] = {
      {"the newest of several in scope", 77, {2, 3, 4}, newest_in_old},
      {"a later clip outside the scope is passed over", 77, {4}, old_in_new},
      {"the high bit set", kHigh, {4}, high},
      {"only outside the scope", kHigh, {5, 6}, -1},
      {"a hash no clip has", 79, {1, 2, 3, 4, 5}, -1},
      {"no groups", 77, {}, -1},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NewestClipWithHash(row.hash, row.groups), row.expected);
    // The lookup itself answers -1 for an empty list, but the statement cannot be built from one.
    if (!row.groups.empty()) {
      EXPECT_EQ(ByStatement(row.hash, row.groups), row.expected);
    }
  }
}

// The added groups form 4 > A > B > D and 4 > C. D is made after C, so its place before C shows
// that a branch is finished before the next sibling starts. A root that no group has, 999, still
// yields itself.
TEST_F(ClipHashLookupTest, GroupSubtreeWalksDepthFirstWithChildrenByIndex) {
  Store().RefreshGroupTree();
  const std::int32_t a = AddGroup("A", 4);
  const std::int32_t b = AddGroup("B", a);
  const std::int32_t c = AddGroup("C", 4);
  const std::int32_t d = AddGroup("D", b);
  const struct {
    std::int32_t root;
    std::deque<std::int32_t> expected;
  } kCases[] = {
      {2, {2, 3, 4, a, b, d, c}},
      {4, {4, a, b, d, c}},
      {7, {7, 8}},
      {a, {a, b, d}},
      {b, {b, d}},
      {c, {c}},
      {999, {999}},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.root);
    EXPECT_EQ(GroupSubtreeIds(row.root), row.expected);
    // The store's collection appends the same walk to what the list holds.
    std::deque<std::int32_t> walked{-5};
    // The list starts with -5, so a walk that cleared it or wrote at the front would show.
    Store().CollectGroupSubtree(row.root, walked);
    std::deque<std::int32_t> expected = row.expected;
    expected.push_front(-5);
    EXPECT_EQ(walked, expected);
  }
  // The whole tree: every group once, each after its parent.
  const std::deque<std::int32_t> all = GroupSubtreeIds(1);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), 1);
  // A set drops duplicates, so equal sizes mean that no group was visited twice.
  EXPECT_EQ(std::set<std::int32_t>(all.begin(), all.end()).size(), all.size());
  for (const std::int32_t group : {2, 4, 7, 8, a, b, c, d}) {
    EXPECT_NE(std::find(all.begin(), all.end(), group), all.end()) << group;
  }
  // Deque iterators compare by position, so a smaller one stands earlier in the walk.
  const auto place = [&](std::int32_t id) { return std::find(all.begin(), all.end(), id); };
  EXPECT_LT(place(4), place(a));
  EXPECT_LT(place(a), place(b));
  EXPECT_LT(place(b), place(d));
  EXPECT_LT(place(d), place(c));
}

// Two groups that are each other's parent would keep a plain walk going for ever; each has to be
// listed once and the walk has to end.
TEST_F(ClipHashLookupTest, GroupSubtreeEndsOnACycle) {
  const auto [a, b] = AddGroupCycle();
  EXPECT_EQ(GroupSubtreeIds(a), (std::deque<std::int32_t>{a, b}));
}

TEST_F(ClipHashLookupTest, LeavesTheClipListWhereItWas) {
  AddHashed(4, 5);
  const std::int32_t second = AddHashed(4, 5);
  AddHashed(4, 6);
  dbc::TLEDRATable& clips = Store().TableClips;
  // Adding clips moves the cursor, so it is put on a known row before the lookup runs.
  ASSERT_TRUE(clips.Locate("Index", classlib::TVariant(second), 0));
  const std::string order = clips.IndexName();
  EXPECT_EQ(NewestClipWithHash(5, {4}), second);
  EXPECT_EQ(clips.FieldByName("Index").AsInteger(), second);
  EXPECT_EQ(clips.IndexName(), order);
}

}  // namespace
}  // namespace clipstore
