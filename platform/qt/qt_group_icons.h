// The group tree's images, drawn rather than loaded: one small picture per image index of the
// group image list (folder, clipboard, favourite star, quick paste, recycle bin, notes, virtual
// folders and the virtual groups' kinds). Internal to platform/qt; GUI thread.
#pragma once

#include <QIcon>

#include "platform/classlib/group_images.h"

namespace qtview {

inline constexpr int kGroupImageCount = classlib::kGroupImageCount;

// The picture of an image index; an index outside the list gives a null icon.
QIcon DrawGroupIcon(int image_index);

}  // namespace qtview
