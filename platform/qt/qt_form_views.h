// The Qt widgets over the form models: a main window with its menu bar, status bar, panels and
// tray icon, and the popup notification window. Each view refreshes its widgets from the model
// and hands what the user does back to the model. Internal to platform/qt; GUI thread.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/classlib/clip_panel.h"
#include "platform/classlib/color_picker_form.h"
#include "platform/classlib/file_dropper.h"
#include "platform/classlib/command_dialog.h"
#include "platform/classlib/docking_manager.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/rich_memo.h"
#include "platform/classlib/toast_window.h"

class QDialog;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QWidget;

namespace qtview {

class QtLoopHost;

std::unique_ptr<classlib::TView> MakeMainFormView(classlib::TForm& form);
std::unique_ptr<classlib::TView> MakeToastView(classlib::TfrmToastPopUp& window);
// A chunk inspector tool window (a form with an InspectorPart).
std::unique_ptr<classlib::TView> MakeInspectorView(classlib::TForm& form);
// A dialog form (one with a ContentPart) laid out from its controls; its modal run is the
// dialog's exec().
std::unique_ptr<classlib::TView> MakeDialogView(classlib::TForm& form);
// A command dialog in a modeless window: text controls at the left, buttons at the right.
std::unique_ptr<classlib::TView> MakeCommandDialogView(classlib::TCommandDialog& form);
// The dialog of a view MakeDialogView made; null for any other view.
QDialog* DialogOfView(classlib::TView* view);
// The form's search box and clip grid into the list panel (which has a layout); the views stay
// with the form's parts until removed.
void AddClipListViews(classlib::TForm& form, QWidget& list_panel);
void RemoveClipListViews(classlib::TForm& form);
// The form's group tree into the tree panel (which has a layout), until removed.
void AddGroupTreeView(classlib::TForm& form, QWidget& tree_panel);
void RemoveGroupTreeView(classlib::TForm& form);
// Lets the form's clip grid rows and its tree's nodes be dragged onto the tree, once both views
// are in the window.
void ConnectGroupTreeDragSources(classlib::TForm& form, QWidget& window);
// Places the window's panels (by docking panel name) as the model says, now and after each load
// of another arrangement; the window's central widget becomes the view's.
std::unique_ptr<classlib::TView> MakeDockingView(classlib::TDockingManager& model,
                                                 QMainWindow& window,
                                                 std::map<std::string, QWidget*> panels);
// Builds the clip panel's widgets into the parent, which has no layout yet.
std::unique_ptr<classlib::TView> MakeClipPanelView(classlib::TClipPanel& panel, QWidget& parent);
// Drops the palette down under the anchor (the picker's widget) for the picker and shows it as
// a popup of the anchor's window; chosen runs once a colour is chosen. The popup deletes
// itself when it closes; the palette model must outlive it.
QWidget* DropDownColorPicker(classlib::TColorPickerForm& form, classlib::TColorPickCombo& combo,
                             QWidget& anchor, std::function<void()> chosen);
// Files and folders dragged onto the widget go to the dropper, local paths in drop order, and
// dropped runs after each drop; the dropper must outlive the widget.
void AcceptFileDrops(classlib::TFileDropper& dropper, QWidget& site, std::function<void()> dropped);
// The rich memo shown in an edit widget of the caller's: the text with the memo's marks drawn
// over it as extra selections, and the selection; what the user types goes back to the memo.
std::unique_ptr<classlib::TView> MakeRichMemoView(classlib::TRichMemo& memo, QPlainTextEdit& edit);

// How a one-line edit box looks: the label before it, its hint, bold red text or not, and where
// its row goes in the panel's box layout (-1: at the end).
struct EditBoxLook {
  QString label;
  QString hint;
  bool bold_red = false;
  int position = -1;
  // Texts to choose from in a narrow combo box after the edit; null for none. The box's view
  // goes with the combo model.
  classlib::TComboBox* choices = nullptr;
  // A text button after them that clicks the item; null for none.
  classlib::TMenuItem* command = nullptr;
};
// The edit model as a labelled line edit in a row of its own in the panel (which has a layout).
std::unique_ptr<classlib::TView> MakeEditBoxView(classlib::TEdit& edit, QWidget& panel,
                                                 const EditBoxLook& look);

}  // namespace qtview
