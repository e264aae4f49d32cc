// TForm, a top-level window as a model: caption, placement, visibility and stay-on-top, its
// close sequence (OnCloseQuery, then OnClose; closing the main form ends the message loop),
// its window-message handler (Dispatch; the desktop's close request arrives as WM_CLOSE), and
// its optional parts that a view shows: menu, status bar, tray icon. The view is made by the
// factory the form was given, at the first show; without a factory the form runs headless.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/form_placement.h"
#include "platform/classlib/message_loop.h"
#include "platform/classlib/view.h"
#include "platform/classlib/view_factory.h"
#include "platform/classlib/window_message.h"

namespace classlib {

class TClipPanel;
struct TChunkInspectorParts;
class TComboBox;
class TComponents;
class TControl;
class TDBGrid;
class TDockingManager;
class TDBTreeList;
class TEdit;
class TFileDropper;
class TMenuItem;
class TStatusBar;
class TTrayIcon;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm {
 public:
  // The factory, when given, must outlive the form.
  TForm(std::string name, TViewFactory* views, MessageLoop& loop = MainLoop());
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  TFormPlacement Placement;
  // The form shows the desktop's font rather than a face of its own design. No form here
  // carries a font of its own, so views show the desktop's either way; a control's own font
  // (TControl::SetOwnFont) still wins over it.
  bool ParentFont = false;
  // What the form's help requests name: the help file and the topic's context (0: none).
  std::string HelpFile;
  int HelpContext = 0;
  std::int32_t MinWidth = 0;
  std::int32_t MinHeight = 0;
  bool StayOnTop() const { return stay_on_top_; }
  void SetStayOnTop(bool on);

  bool Visible() const { return visible_; }
  void Show();
  void Hide();
  void SetVisible(bool visible) { visible ? Show() : Hide(); }
  // The desktop made the window an icon or brought it back from one (the window manager's
  // minimise button, its window list): the view reports it, so that Placement.WindowState says
  // what shows and a later show or restore acts on it. A maximised state is kept otherwise.
  void NoteMinimizedByDesktop(bool minimized);
  // Asks for the window in front of the others with the focus, restored first when it shows
  // only as an icon. A view acts on each request once.
  void BringToFront();
  std::uint32_t FrontRequests() const { return front_requests_; }
  // Asks OnCloseQuery, then runs OnClose; by its action hides the form, or, for the main form,
  // ends the message loop. True when the form closed.
  bool Close();
  // Shows the form modally through the factory's driver; mrCancel headless without a factory.
  // The form is visible while the driver runs (OnShow first, OnHide after).
  TModalResult ShowModal();
  TModalResult ModalResult = mrNone;
  // The form whose window this one's stays above while shown (a dialog's owner); null: none.
  // It must stay alive while this form shows.
  TForm* PopupParent = nullptr;

  // The main form's close ends the loop.
  bool IsMainForm() const { return main_form_; }
  void SetMainForm(bool main_form) { main_form_ = main_form; }

  // The window's message handler. The base handles WM_CLOSE as a close request.
  virtual void Dispatch(TMessage& message);
  // Handled at once; the handler's result.
  std::int64_t SendMessage(std::uint32_t msg, std::uint64_t wparam, std::int64_t lparam);
  // Queued on the form's loop; dropped when the form is gone by then.
  void PostMessage(std::uint32_t msg, std::uint64_t wparam, std::int64_t lparam);

  // The parts a view shows; none by default.
  virtual TMenuItem* MainMenuPart() { return nullptr; }
  virtual TStatusBar* StatusBarPart() { return nullptr; }
  virtual TTrayIcon* TrayIconPart() { return nullptr; }
  // The list panel's grid and search box, and the clip panel beside them.
  virtual TDBGrid* GridPart() { return nullptr; }
  virtual TDBTreeList* TreePart() { return nullptr; }
  virtual TEdit* SearchBoxPart() { return nullptr; }
  // Searches to choose from beside the search box.
  virtual TComboBox* SearchChoicesPart() { return nullptr; }
  virtual TClipPanel* ClipPanelPart() { return nullptr; }
  // Where the tree, list and clip panels sit; without one they stand side by side.
  virtual TDockingManager* DockingPart() { return nullptr; }
  // A chunk inspector tool window's parts (the blob interrogator); none for other forms.
  virtual TChunkInspectorParts* InspectorPart() { return nullptr; }
  // A dialog's controls, which its view lays out from their parents; none for a main window.
  virtual const TComponents* ContentPart() { return nullptr; }
  // Every control of the form, for what applies to all of them alike (fonts): a dialog's
  // content part's controls; none for a form without one. They live as long as the form.
  virtual std::vector<TControl*> Controls();
  // The receiver of files dragged onto one of the dialog's controls (its DropSite); none
  // when the form takes no drops.
  virtual TFileDropper* FileDropperPart() { return nullptr; }
  // A popup host's menu: its modal show is that menu popped up at the form's place (or at the
  // mouse when PopupAtMouse), and the chosen item is clicked after the menu has closed.
  virtual TMenuItem* PopupMenuPart() { return nullptr; }
  virtual bool PopupAtMouse() const { return false; }

  // The control with the keyboard focus, as the view reports it; null for none. FocusControl
  // makes a control the active one and asks its view for the focus.
  TControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TControl* control) { active_control_ = control; }
  void FocusControl(TControl& control);

  // Key preview: every key pressed in the form (virtual key code, Ctrl held) before its
  // controls see it; true swallows it.
  std::function<bool(std::uint16_t key, bool ctrl)> OnKeyDown;
  std::function<void()> OnShow;
  std::function<void()> OnHide;
  std::function<void(bool& can_close)> OnCloseQuery;
  std::function<void(TCloseAction& action)> OnClose;

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }
  TView* View() const { return view_.get(); }
  TViewFactory* Views() const { return views_; }
  MessageLoop& Loop() const { return loop_; }

 protected:
  // Tells the view to show the state anew.
  void Changed();

 private:
  void EnsureView();

  std::string name_;
  TControl* active_control_ = nullptr;
  TViewFactory* views_;
  MessageLoop& loop_;
  std::string caption_;
  std::uint32_t front_requests_ = 0;
  bool visible_ = false;
  bool stay_on_top_ = false;
  bool main_form_ = false;
  std::unique_ptr<TView> view_;
  // Shared with posted messages, which test it before dispatching to a form that may be gone.
  std::shared_ptr<TForm*> self_;
};

}  // namespace classlib
