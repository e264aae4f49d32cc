/*
 * Turns a program's path into a square RGBA picture of its icon. FindIcon tries its sources from
 * the program's own to the generic and stops at the first icon that is not null; IconOf converts
 * the path for it, then draws, scales and centres what it found. The picture stays empty when the
 * size is not positive or nothing could be drawn.
 */
#include "platform/qt/qt_program_icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QStyle>

#include "platform/os/code_page.h"
#include "platform/os/desktop_icons.h"

namespace qtview {
namespace {

// The icon by theme name, or from "<folder>/pixmaps", where programs without a theme icon
// put theirs.
QIcon NamedIcon(const QString& name, const std::vector<std::string>& data_folders) {
  if (name.isEmpty()) return {};
  // An absolute path is taken as it is; when no such file exists, the null icon sends FindIcon on
  // to its next source.
  if (name.startsWith('/')) {
    return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
  }
  if (QIcon themed = QIcon::fromTheme(name); !themed.isNull()) return themed;
  for (const std::string& folder : data_folders) {
    // With "/usr/share" and "editor" this tries "/usr/share/pixmaps/editor.png", then .svg, then
    // .xpm, before the next folder.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
      const QString file = QString::fromStdString(folder + "/pixmaps/") + name + extension;
      if (QFileInfo(file).isFile()) return QIcon(file);
    }
  }
  return {};
}

}  // namespace

QIcon QtProgramIcons::FindIcon(const std::string& program_path) const {
  const std::vector<std::string> folders =
      data_folders_.empty() ? os::DesktopDataFolders() : data_folders_;
  const QString entry_icon = QString::fromStdString(
      os::DesktopEntryIconOf(program_path, os::DesktopEntryFolders(folders)));
  if (QIcon icon = NamedIcon(entry_icon, folders); !icon.isNull()) return icon;
  if (QIcon icon = NamedIcon(QFileInfo(QString::fromStdString(program_path)).fileName(), folders);
      !icon.isNull()) {
    return icon;
  }
  if (QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
      !generic.isNull()) {
    return generic;
  }
  return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

desktop::IconPicture QtProgramIcons::IconOf(const std::string& program_path,
                                            std::int32_t pixels) {
  desktop::IconPicture picture;
  if (pixels <= 0) return picture;
  const QIcon icon = FindIcon(os::Cp1252ToUtf8(program_path));
  if (icon.isNull()) return picture;
  // The pixmap can come smaller than asked, hence the scaling below; RGBA8888 fixes the byte order
  // whatever the machine's.
  const QImage drawn = icon.pixmap(pixels, pixels).toImage().convertToFormat(QImage::Format_RGBA8888);
  if (drawn.isNull()) return picture;
  const QImage fitted = drawn.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // For 48 pixels a 64 x 32 icon is fitted to 48 x 24, so left is 0 and top 12; its first row goes
  // to byte (12 * 48 + 0) * 4 = 2304.
  const int left = (pixels - fitted.width()) / 2;
  const int top = (pixels - fitted.height()) / 2;
  // Drawn centred on a transparent square (zero bytes), so an icon of another shape keeps its
  // proportions.
  picture.pixels = pixels;
  picture.rgba.assign(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels) * 4, 0);
  for (int y = 0; y < fitted.height(); ++y) {
    const uchar* from = fitted.constScanLine(y);
    std::copy(from, from + 4 * fitted.width(),
              picture.rgba.begin() + (static_cast<std::ptrdiff_t>(top + y) * pixels + left) * 4);
  }
  return picture;
}

}  // namespace qtview
