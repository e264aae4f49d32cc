// Widgets and conversions the clip format views share: a picture of the class library as a
// Qt image, and the HTML preview browser, which runs no script (Qt's text browser has no
// script engine), follows no link the model's guard refuses and fetches nothing: every
// resource the page names is answered empty. Internal to platform/qt; GUI thread.
#pragma once

#include <QImage>
#include <QTextBrowser>

#include <string>

#include "platform/classlib/bitmap.h"
#include "platform/classlib/html_preview.h"

namespace qtview {

QImage ToQImage(const TBitmap& bitmap);

// The page part of the clipboard's HTML data: from its StartHTML offset when the header gives
// a valid one, else the whole text; read as UTF-8, as the format defines.
QString HtmlPageOfClipboardData(const std::string& data);

class SafeHtmlBrowser final : public QTextBrowser {
 public:
  // The model must outlive the browser.
  SafeHtmlBrowser(classlib::THtmlPreview& model, QWidget* parent);

  // Shows the model's page anew.
  void ShowModel();
  // Resources asked for since the page was shown (for tests); none is ever fetched.
  int RefusedResources() const { return refused_; }

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  classlib::THtmlPreview& model_;
  int refused_ = 0;
};

}  // namespace qtview
