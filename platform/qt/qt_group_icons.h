// The group tree's images, drawn rather than loaded: one small picture per image index of the
// group image list (folder, clipboard, favourite star, quick paste, recycle bin, notes, virtual
// folders and the virtual groups' kinds). Internal to platform/qt; GUI thread.
#pragma once

#include <QIcon>

namespace qtview {

// The number of images the group image list holds (indexes 0 to this less one).
inline constexpr int kGroupImageCount = 25;

// The picture of an image index; an index outside the list gives a null icon.
QIcon DrawGroupIcon(int image_index);

}  // namespace qtview
