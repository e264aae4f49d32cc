// Programs' icons on the Linux desktop: the icon the program's desktop entry names, looked up
// in the icon theme (or read from the file an absolute Icon names), else the theme's icon of
// the program's file name, else the style's generic file icon. Internal to platform/qt; GUI
// thread (after the QApplication is made).
#pragma once

#include <QIcon>

#include <string>
#include <vector>

#include "platform/desktop/program_icons.h"

namespace qtview {

class QtProgramIcons final : public desktop::ProgramIcons {
 public:
  // The folders desktop entries and pixmaps are read from (UTF-8); none: the desktop's at each
  // look-up, so a changed environment counts.
  explicit QtProgramIcons(std::vector<std::string> data_folders = {})
      : data_folders_(std::move(data_folders)) {}

  desktop::IconPicture IconOf(const std::string& program_path, std::int32_t pixels) override;

  // The icon as Qt finds it (null only when even the style has none); the path is UTF-8.
  QIcon FindIcon(const std::string& program_path) const;

 private:
  std::vector<std::string> data_folders_;
};

}  // namespace qtview
