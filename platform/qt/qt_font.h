// Fonts between the class library and Qt. Internal to platform/qt.
#pragma once

#include <QFont>

#include <string>

#include "platform/classlib/font.h"

class QWidget;
namespace classlib {
class TControl;
}

namespace qtview {

// The face, size in points and style (bold, italic, underline, strike-out).
QFont ToQtFont(const TFont& font);
// A face by its Windows name; "Fixedsys", which Linux lacks, is the desktop's fixed-width face.
QFont ToQtFace(const std::string& name);
// The chosen face, size and style on the model's font, whose pitch and colour stay.
TFont FromQtFont(const QFont& chosen, TFont font);
// Shows the control's own font (face, size, style) on its widget, which passes it on to the
// widgets inside it that have none of their own; a control back on its container's font gives
// the widget its parent's font again.
void ShowControlFont(const classlib::TControl& control, QWidget& widget);

}  // namespace qtview
