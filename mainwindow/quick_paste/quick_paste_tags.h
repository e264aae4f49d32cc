// The quick-paste menus' conventions, shared by the code that fills the menus and the handlers
// that read them: the Tag of the non-clip items (a clip item's Tag is its clip's Index, a group
// submenu's its group's Index), the section display modes of the options, and the image lists
// an item's image comes from.
#pragma once

namespace mainwindow::quickpaste {

inline constexpr int kTagSeparator = -1;  // also the stack operations submenu
inline constexpr int kTagCommand = -2;    // show main window, options, print last clip
inline constexpr int kTagCancel = -3;
inline constexpr int kTagStackSet = -5;
inline constexpr int kTagStackClear = -6;
inline constexpr int kTagStackPaste = -7;

// A section's display mode, as the options' radio groups number them.
inline constexpr int kModeHidden = 0;
inline constexpr int kModeSubmenu = 1;
inline constexpr int kModeInline = 2;

// The name of every clip item: a right click opens the per-clip choices only for these.
inline constexpr char kClipItemName[] = "QuickPopupClipItem";

inline constexpr char kToolbarImages[] = "TBImageListToolbar";
inline constexpr char kGroupImages[] = "ImageListGroups";
inline constexpr char kSystemImages[] = "ImageListSystem";
inline constexpr char kThumbnailImages[] = "ImageListExternalFiles";

// What a picture clip's title gets when its file is gone (with and without a caption).
inline constexpr char kImageMissingNote[] = "(IMAGE FILE IS MISSING)";
inline constexpr char kFileNotFoundNote[] = "(file not found)";

}  // namespace mainwindow::quickpaste
