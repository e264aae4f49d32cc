// The capture's duplicate lookup on cursors of its own: a capture neither parses a statement
// nor builds a result table, and the clip list's and group tree's cursors keep their places.
#include "clipstore/clip_hash_lookup.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "clipstore/clip_store.h"
#include "dbengine/components/table_component.h"

namespace clipstore {
namespace {

void OpenStoreTable(dbc::TLEDRATable& table, const char* name) {
  table.SetDatabaseName(kDatabaseName);
  table.SetSessionName(kDatabaseName);
  table.SetTableName(name);
}

}  // namespace

std::deque<std::int32_t> GroupSubtreeIds(std::int32_t group_id) {
  // Children in Index order, as the group tree lists them.
  std::map<std::int32_t, std::vector<std::int32_t>> children;
  {
    dbc::TLEDRATable groups;
    OpenStoreTable(groups, kGroupTableName);
    groups.Open();
    const classlib::TField& parent = groups.FieldByName("ParentId");
    const classlib::TField& index = groups.FieldByName("Index");
    for (groups.First(); !groups.Eof(); groups.Next()) {
      if (parent.IsNull()) continue;
      children[parent.AsInteger()].push_back(index.AsInteger());
    }
    groups.Close();
  }
  for (auto& [parent, list] : children) std::sort(list.begin(), list.end());
  std::deque<std::int32_t> ids;
  std::set<std::int32_t> seen;
  std::vector<std::int32_t> pending{group_id};
  while (!pending.empty()) {
    const std::int32_t id = pending.back();
    pending.pop_back();
    if (!seen.insert(id).second) continue;
    ids.push_back(id);
    const auto found = children.find(id);
    if (found == children.end()) continue;
    // Depth first, the lowest Index first.
    pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
  }
  return ids;
}

std::int32_t NewestClipWithHash(std::uint32_t hash, const std::deque<std::int32_t>& group_ids) {
  dbc::TLEDRATable clips;
  OpenStoreTable(clips, kClipTableName);
  clips.SetIndexName("ByHashText");
  clips.Open();
  // HashText holds the hash's 32 bits as a signed integer.
  const auto key = static_cast<std::int32_t>(hash);
  clips.SetRangeStart();
  clips.FieldByName("HashText").SetAsInteger(key);
  clips.SetRangeEnd();
  clips.FieldByName("HashText").SetAsInteger(key);
  clips.ApplyRange();
  std::int32_t newest = -1;
  for (clips.First(); !clips.Eof(); clips.Next()) {
    const std::int32_t parent = clips.FieldByName("ParentId").AsInteger();
    if (std::find(group_ids.begin(), group_ids.end(), parent) == group_ids.end()) continue;
    newest = std::max(newest, clips.FieldByName("Index").AsInteger());
  }
  clips.Close();
  return newest;
}

}  // namespace clipstore
