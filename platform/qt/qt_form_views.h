// The Qt widgets over the form models: a main window with its menu bar, status bar, panels and
// tray icon, and the popup notification window. Each view refreshes its widgets from the model
// and hands what the user does back to the model. Internal to platform/qt; GUI thread.
#pragma once

#include <memory>

#include "platform/classlib/form.h"
#include "platform/classlib/toast_window.h"

class QWidget;

namespace qtview {

class QtLoopHost;

std::unique_ptr<classlib::TView> MakeMainFormView(classlib::TForm& form);
std::unique_ptr<classlib::TView> MakeToastView(classlib::TfrmToastPopUp& window);
// The form's search box and clip grid into the list panel and its memo into the text panel
// (each panel has a layout); the views stay with the form's parts until removed.
void AddClipListViews(classlib::TForm& form, QWidget& list_panel, QWidget& text_panel);
void RemoveClipListViews(classlib::TForm& form);

}  // namespace qtview
