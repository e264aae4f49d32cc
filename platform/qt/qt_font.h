// Fonts between the class library and Qt. Internal to platform/qt.
#pragma once

#include <QFont>

#include <string>

#include "platform/classlib/font.h"

namespace qtview {

// The face, size in points and style (bold, italic, underline, strike-out).
QFont ToQtFont(const TFont& font);
// A face by its Windows name; "Fixedsys", which Linux lacks, is the desktop's fixed-width face.
QFont ToQtFace(const std::string& name);
// The chosen face, size and style on the model's font, whose pitch and colour stay.
TFont FromQtFont(const QFont& chosen, TFont font);

}  // namespace qtview
