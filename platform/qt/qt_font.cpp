#include "platform/qt/qt_font.h"

#include <QFontDatabase>
#include <QVariant>
#include <QWidget>

#include "platform/classlib/control.h"
#include "platform/qt/qt_text.h"

namespace qtview {

QFont ToQtFace(const std::string& name) {
  if (name == "Fixedsys") return QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QFont face(ToQt(name));
  // Windows' fixed-width faces keep a fixed width where fontconfig has another face for them.
  if (name == "Courier New" || name == "Courier" || name == "Lucida Console") {
    face.setStyleHint(QFont::TypeWriter);
  }
  return face;
}

QFont ToQtFont(const TFont& font) {
  QFont result(ToQt(font.Name));
  if (font.Size > 0) result.setPointSize(font.Size);
  result.setBold((font.Style & fsBold) != 0);
  result.setItalic((font.Style & fsItalic) != 0);
  result.setUnderline((font.Style & fsUnderline) != 0);
  result.setStrikeOut((font.Style & fsStrikeOut) != 0);
  return result;
}

TFont FromQtFont(const QFont& chosen, TFont font) {
  font.Name = FromQt(chosen.family());
  if (chosen.pointSize() > 0) font.Size = chosen.pointSize();
  font.Style = static_cast<TFontStyles>((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                                        (chosen.underline() ? fsUnderline : 0) |
                                        (chosen.strikeOut() ? fsStrikeOut : 0));
  return font;
}

void ShowControlFont(const classlib::TControl& control, QWidget& widget) {
  // The font the widget took from its control: only such a font is taken back, and an
  // unchanged one is not set again.
  static constexpr char kFromControl[] = "quillvaneControlFont";
  const QVariant shown = widget.property(kFromControl);
  if (const std::optional<TFont>& own = control.OwnFont()) {
    const QFont font = ToQtFont(*own);
    if (shown.isValid() && shown.value<QFont>() == font) return;
    widget.setFont(font);
    widget.setProperty(kFromControl, font);
  } else if (shown.isValid()) {
    widget.setFont(QFont());
    widget.setProperty(kFromControl, QVariant());
  }
}

}  // namespace qtview
