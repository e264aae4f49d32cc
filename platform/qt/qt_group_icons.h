// The group tree's images, drawn rather than loaded: one small picture per image index of the
// group image list (folder, clipboard, favourite star, quick paste, recycle bin, notes, virtual
// folders and the virtual groups' kinds), and the few button pictures the dialogs name.
// Internal to platform/qt; GUI thread.
#pragma once

#include <QIcon>

#include "platform/classlib/group_images.h"
#include <string>

namespace qtview {

inline constexpr int kGroupImageCount = classlib::kGroupImageCount;

// The picture of an image index; an index outside the list gives a null icon.
QIcon DrawGroupIcon(int image_index);
// A picture of an image list the models name ("ImageListGroups"); null for a list or an index
// this desktop does not draw.
QIcon NamedImageListIcon(const std::string& list_name, int image_index);
// A button picture the models name ("MACRO_UP", "MACRO_DOWN": arrows); null for another name.
QIcon NamedGlyph(const std::string& glyph_name);

}  // namespace qtview
