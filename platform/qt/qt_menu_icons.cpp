/*
 * Turns a menu item into a picture and makes room for it in the menu. The list comes from the
 * item's own list name or else the root's, and the program's lists are reached through the root's
 * ImageLists callback. FitMenuIconSize then puts a style on the one menu it is given, so the
 * application's style stays as it is.
 */
#include "platform/qt/qt_menu_icons.h"

#include <QApplication>
#include <QPixmap>
#include <QProxyStyle>

#include <algorithm>
#include <string>

#include "platform/classlib/image_list.h"
#include "platform/qt/qt_format_widgets.h"
#include "platform/qt/qt_group_icons.h"

namespace qtview {
namespace {

// The group tree's list, whose pictures the Qt layer draws itself.
constexpr char kGroupImagesName[] = "ImageListGroups";
constexpr char kMenuIconStyleName[] = "qvnMenuIconStyle";

// The application's style with a larger small-icon size, which is what menus size their
// icon column and pictures by.
class MenuIconStyle final : public QProxyStyle {
 public:
  explicit MenuIconStyle(int pixels) : pixels_(pixels) { setObjectName(kMenuIconStyleName); }
  void SetPixels(int pixels) { pixels_ = pixels; }
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return pixels_;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  int pixels_;
};

const std::string& ImagesName(const classlib::TMenuItem& item, const classlib::TMenuItem& root) {
  return item.Images.empty() ? root.Images : item.Images;
}

// The program's list holding the item's picture, or null.
const TCustomImageList* ItemImageList(const classlib::TMenuItem& item,
                                      const classlib::TMenuItem& root) {
  if (item.ImageIndex < 0 || !root.ImageLists) return nullptr;
  const TCustomImageList* list = root.ImageLists(ImagesName(item, root));
  // A list of 5 pictures takes indexes 0 to 4; 5 gives null.
  return list != nullptr && item.ImageIndex < list->Count() ? list : nullptr;
}

}  // namespace

QIcon MenuItemIcon(const classlib::TMenuItem& item, const classlib::TMenuItem& root) {
  if (item.ImageIndex < 0) return {};
  // Tested before the program's lists, so group pictures are drawn even when the root has no
  // ImageLists callback.
  if (ImagesName(item, root) == kGroupImagesName) return DrawGroupIcon(item.ImageIndex);
  const TCustomImageList* list = ItemImageList(item, root);
  if (list == nullptr) return {};
  const TBitmap& picture = list->Get(item.ImageIndex);
  if (picture.Empty()) return {};
  return QIcon(QPixmap::fromImage(ToQImage(picture)));
}

int MenuItemIconPixels(const classlib::TMenuItem& item, const classlib::TMenuItem& root) {
  const TCustomImageList* list = ItemImageList(item, root);
  return list == nullptr ? 0 : std::max(list->Width(), list->Height());
}

void FitMenuIconSize(QMenu& menu, int pixels) {
  auto* style = menu.findChild<MenuIconStyle*>(kMenuIconStyleName, Qt::FindDirectChildrenOnly);
  // Asked of the application's style, since the menu's own may already answer with an enlarged
  // size.
  const int normal = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  if (pixels <= normal) {
    // A menu filled again with smaller pictures shrinks back: with a normal size of 16, a style
    // left at 48 returns to 16.
    if (style != nullptr) style->SetPixels(normal);
    return;
  }
  if (style == nullptr) {
    style = new MenuIconStyle(pixels);  // owned by the menu, set below as its parent
    // QWidget::setStyle takes no ownership; the parent frees the style and lets the next call find
    // it.
    style->setParent(&menu);
    menu.setStyle(style);
  }
  style->SetPixels(pixels);
}

}  // namespace qtview
