// The capture's duplicate lookup: the capture group's subtree and the newest clip of one hash
// within it, read on cursors of their own (no statement, no result table); the subtree also
// serves the clip store's group membership. GUI thread.
#pragma once

#include <cstdint>
#include <deque>

namespace clipstore {

// The group and every group below it, depth first with children in Index order, from one pass
// over the group table; a group met twice (a damaged tree with a ParentId cycle) is not
// followed again. Throws the engine's errors.
std::deque<std::int32_t> GroupSubtreeIds(std::int32_t group_id);

// The highest Index of a clip with that HashText whose ParentId is one of the groups; -1 when
// there is none. Needs the clip database connected; throws the engine's errors.
std::int32_t NewestClipWithHash(std::uint32_t hash, const std::deque<std::int32_t>& group_ids);

}  // namespace clipstore
