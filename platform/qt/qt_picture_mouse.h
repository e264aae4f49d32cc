// The image view's mouse: Ctrl with the wheel zooms the picture about the pointer, dragging
// with the left button scrolls it, as the image view's model allows. Internal to platform/qt;
// GUI thread.
#pragma once

#include <QObject>
#include <QScrollArea>

#include <functional>
#include <memory>

#include "platform/classlib/image_en_view.h"

namespace qtview {

// Watches the scroll area's viewport; redraw shows the picture at the model's new zoom. The
// returned filter must not outlive the scroll area or the model; the model must outlive it.
std::unique_ptr<QObject> WatchPictureMouse(QScrollArea& scroll, classlib::TImageEnView& view,
                                           std::function<void()> redraw);

}  // namespace qtview
