// The Qt widgets over the form models: a main window with its menu bar, status bar, panels and
// tray icon, and the popup notification window. Each view refreshes its widgets from the model
// and hands what the user does back to the model. Internal to platform/qt; GUI thread.
#pragma once

#include <memory>

class QWidget;

#include "platform/classlib/clip_panel.h"
#include "platform/classlib/form.h"
#include "platform/classlib/toast_window.h"

namespace qtview {

class QtLoopHost;

std::unique_ptr<classlib::TView> MakeMainFormView(classlib::TForm& form);
std::unique_ptr<classlib::TView> MakeToastView(classlib::TfrmToastPopUp& window);
// Builds the clip panel's widgets into the parent, which has no layout yet.
std::unique_ptr<classlib::TView> MakeClipPanelView(classlib::TClipPanel& panel, QWidget& parent);

}  // namespace qtview
