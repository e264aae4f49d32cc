// The group image list: the pictures groups may take (a view draws them), by index from 0.
#pragma once

namespace classlib {

// The number of pictures of the group image list (indexes 0 to this less one).
inline constexpr int kGroupImageCount = 25;

}  // namespace classlib
