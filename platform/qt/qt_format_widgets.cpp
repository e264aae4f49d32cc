/*
 * Copies a class-library bitmap into a Qt image and shows a model's HTML in a browser that loads
 * nothing. ShowModel strips the clipboard header and hands the page to Qt, which calls
 * loadResource for what the page names.
 */
#include "platform/qt/qt_format_widgets.h"

#include "platform/qt/qt_text.h"

namespace qtview {

QImage ToQImage(const TBitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGBA8888);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    auto* line = image.scanLine(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      const TPixel& pixel = bitmap.At(x, y);
      // RGBA8888 fixes the byte order in memory whatever the machine: the pixel at x = 2 fills
      // bytes 8 to 11.
      line[4 * x] = pixel.red;
      line[4 * x + 1] = pixel.green;
      line[4 * x + 2] = pixel.blue;
      line[4 * x + 3] = pixel.alpha;
    }
  }
  return image;
}

QString HtmlPageOfClipboardData(const std::string& data) {
  const std::string key = "StartHTML:";
  const std::size_t at = data.find(key);
  const std::size_t head_end = data.find('<');
  // The key counts only before the first '<', so the same words inside the page are not taken for
  // the header.
  if (at != std::string::npos && (head_end == std::string::npos || at < head_end)) {
    std::size_t offset = 0;
    std::size_t i = at + key.size();
    // Stopping once the offset passes the data size keeps a long run of digits from overflowing.
    // "StartHTML:00097" in 200 bytes gives 97, leaving 103 bytes of page; no digits give 0 and so
    // the whole text.
    while (i < data.size() && data[i] >= '0' && data[i] <= '9' && offset <= data.size()) {
      offset = offset * 10 + static_cast<std::size_t>(data[i] - '0');
      ++i;
    }
    if (offset > 0 && offset < data.size()) return QString::fromUtf8(data.data() + offset, static_cast<qsizetype>(data.size() - offset));
  }
  return QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size()));
}

SafeHtmlBrowser::SafeHtmlBrowser(classlib::THtmlPreview& model, QWidget* parent)
    : QTextBrowser(parent), model_(model) {
  // With this off a click only emits anchorClicked, leaving the decision to the handler below.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  QObject::connect(this, &QTextBrowser::anchorClicked, [this](const QUrl& url) {
    if (model_.MayNavigate(FromQt(url.toString())) && url.toString() == QStringLiteral("about:blank")) {
      clear();
    }
  });
}

void SafeHtmlBrowser::ShowModel() {
  refused_ = 0;
  setHtml(HtmlPageOfClipboardData(model_.Html()));
}

QVariant SafeHtmlBrowser::loadResource(int, const QUrl&) {
  // Nothing is fetched: not remote images (the preview works offline unless allowed, and even
  // then has no loader of its own), not local files, not style sheets.
  ++refused_;
  return QVariant();
}

}  // namespace qtview
