// Text between the program (Windows-1252) and Qt (UTF-16). Internal to platform/qt.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

#include "platform/os/code_page.h"

namespace qtview {

inline QString ToQt(const std::string& text) {
  return QString::fromStdString(os::Cp1252ToUtf8(text));
}

inline std::string FromQt(const QString& text) {
  return os::Utf8ToCp1252Lossless(text.toStdString());
}

// A colour of the class library (0x00BBGGRR or a system colour) as Qt's.
QColor ToQtColor(std::int32_t color);

}  // namespace qtview
