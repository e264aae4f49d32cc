// The group tree's keyboard: which command a key press runs. Ctrl with Up or Down moves the
// group; Delete, Insert and F2 run whatever modifiers are held.
#pragma once

#include <cstdint>

namespace clipstore {

enum class GroupTreeCommand { kNone, kMoveUp, kMoveDown, kDelete, kNew, kEdit };

// Virtual key codes the tree handles.
inline constexpr std::uint16_t kVkUp = 38;
inline constexpr std::uint16_t kVkDown = 40;
inline constexpr std::uint16_t kVkInsert = 45;
inline constexpr std::uint16_t kVkDelete = 46;
inline constexpr std::uint16_t kVkF2 = 113;

GroupTreeCommand GroupTreeKeyCommand(std::uint16_t key, bool ctrl_held);

}  // namespace clipstore
