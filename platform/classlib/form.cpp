/*
 * Keeps the form's state in plain members and lets a view, when one is attached, redraw from them:
 * the setters store first and then call Changed. Show asks the factory for the view, and ShowModal
 * brackets the driver's run between Show and Hide. Messages reach Dispatch at once through
 * SendMessage, or later through the loop.
 */
#include "platform/classlib/form.h"

#include "platform/classlib/control.h"

namespace classlib {

TForm::TForm(std::string name, TViewFactory* views, MessageLoop& loop)
    : name_(std::move(name)), views_(views), loop_(loop), self_(std::make_shared<TForm*>(this)) {}

// Queued messages share the cell behind self_, so clearing it turns those still waiting into
// no-ops.
TForm::~TForm() {
  *self_ = nullptr;
  view_.reset();  // the view goes before the parts it shows
}

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Changed();
}

void TForm::SetStayOnTop(bool on) {
  stay_on_top_ = on;
  Changed();
}

std::vector<TControl*> TForm::Controls() {
  std::vector<TControl*> controls;
  if (const TComponents* parts = ContentPart()) {
    for (TComponent* part : parts->All()) {
      if (auto* control = dynamic_cast<TControl*>(part)) controls.push_back(control);
    }
  }
  return controls;
}

void TForm::EnsureView() {
  if (!view_ && views_ != nullptr) views_->AttachView(*this);
}

void TForm::FocusControl(TControl& control) {
  active_control_ = &control;
  control.SetFocus();
}

void TForm::Show() {
  EnsureView();
  // Read before the change, so OnShow runs only when a hidden form appears; showing a visible one
  // again just refreshes it.
  const bool was_visible = visible_;
  visible_ = true;
  Changed();
  if (!was_visible && OnShow) OnShow();
}

void TForm::Hide() {
  const bool was_visible = visible_;
  visible_ = false;
  Changed();
  if (was_visible && OnHide) OnHide();
}

void TForm::NoteMinimizedByDesktop(bool minimized) {
  if (minimized) {
    Placement.WindowState = wsMinimized;
  } else if (Placement.WindowState == wsMinimized) {
    Placement.WindowState = wsNormal;
  }
}

void TForm::BringToFront() {
  // A count rather than a flag lets a view tell a new request from a refresh made for another
  // reason.
  ++front_requests_;
  Changed();
}

bool TForm::Close() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(can_close);
  if (!can_close) return false;
  // caHide stands when there is no OnClose handler or the handler leaves the action alone.
  TCloseAction action = caHide;
  if (OnClose) OnClose(action);
  if (action == caNone) return false;
  if (main_form_) {
    loop_.Terminate();
  } else {
    Hide();
  }
  return true;
}

TModalResult TForm::ShowModal() {
  // Clears the result of an earlier run before the driver starts.
  ModalResult = mrNone;
  if (views_ == nullptr) return mrCancel;
  Show();
  const TModalResult result = views_->RunModal(*this);
  Hide();
  return result;
}

void TForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_CLOSE) Close();
}

std::int64_t TForm::SendMessage(std::uint32_t msg, std::uint64_t wparam, std::int64_t lparam) {
  TMessage message{msg, wparam, lparam, 0};
  Dispatch(message);
  return message.Result;
}

void TForm::PostMessage(std::uint32_t msg, std::uint64_t wparam, std::int64_t lparam) {
  loop_.Post([self = self_, msg, wparam, lparam] {
    if (*self != nullptr) (*self)->SendMessage(msg, wparam, lparam);
  });
}

void TForm::Changed() {
  if (view_) view_->Refresh();
}

}  // namespace classlib
