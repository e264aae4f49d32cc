// Files dragged onto a widget in Qt: a drag that carries local files is accepted, and its
// drop hands the local paths, in the drag's order, to the file dropper model.
#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/file_dropper.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> names;
  if (data == nullptr || !data->hasUrls()) return names;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) names.push_back(FromQt(url.toLocalFile()));
  }
  return names;
}

// Watches the site (and its viewport, where a scrolling widget takes the drops).
class FileDropFilter final : public QObject {
 public:
  FileDropFilter(classlib::TFileDropper& dropper, QWidget& site, std::function<void()> dropped)
      : QObject(&site), dropper_(dropper), dropped_(std::move(dropped)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (LocalFiles(drag->mimeData()).empty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> names = LocalFiles(drop->mimeData());
        if (names.empty()) return false;
        drop->acceptProposedAction();
        dropper_.Drop(names);
        if (dropped_) dropped_();
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  classlib::TFileDropper& dropper_;
  std::function<void()> dropped_;
};

}  // namespace

void AcceptFileDrops(classlib::TFileDropper& dropper, QWidget& site, std::function<void()> dropped) {
  auto* filter = new FileDropFilter(dropper, site, std::move(dropped));
  site.setAcceptDrops(true);
  site.installEventFilter(filter);
  if (auto* scroll = qobject_cast<QAbstractScrollArea*>(&site)) {
    scroll->viewport()->setAcceptDrops(true);
    scroll->viewport()->installEventFilter(filter);
  }
}

}  // namespace qtview
