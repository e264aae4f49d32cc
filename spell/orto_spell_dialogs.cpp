// The spell component's user interface: hosting of the spelling dialog (creation by style,
// placement, activation, release) and the desktop's opener.
#include "orto_spell_dialogs.h"

#include <stdexcept>

#include "control_parser.h"
#include "dialog_placement.h"
#include "platform/desktop/message_box.h"
#include "spell_dialog_classic.h"
#include "spell_dialog_office.h"
#include "spell_popup_form.h"
#include "spell_texts.h"
#include "util/kv_launch.h"

namespace spell {
namespace {

desktop::Rect ToRect(const TParserRect& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

// Four values of -1 together mean that the parser has no screen position to give. One or two of
// them may be real: {-1, -1, 50, 20} still counts as a place on the screen.
bool HasScreen(const TParserRect& rect) {
  return !(rect.left == -1 && rect.top == -1 && rect.right == -1 && rect.bottom == -1);
}

// Edges that only touch do not overlap: a form with Left 100 and Width 50 ends at 150, so a
// rectangle starting at 150 is clear of it.
bool Intersect(const classlib::TFormPlacement& form, const desktop::Rect& rect) {
  return form.Left < rect.right && rect.left < form.Left + form.Width && form.Top < rect.bottom &&
         rect.top < form.Top + form.Height;
}

}  // namespace

// What the engine asks of the spelling dialog, answered with the dialog form.
class TOrtoSpellDialogs::Hosting : public TSpellDialogHost {
 public:
  explicit Hosting(TOrtoSpellDialogs& spell) : spell_(spell) {}

  void ShowSpellDialog() override {
    // The form is made at the first request and again after each Release. Clearing deactivated_
    // here keeps a flag left by the previous form from resuming the check when the new one is
    // first activated.
    if (!form_) {
      deactivated_ = false;
      form_ = CreateSpellDialog();
      form_->DialogControl.BindSpell(&spell_);
    }
    // Later calls for the same form skip this block, so a dialog the user has moved is not put
    // back to its initial position at every problem word.
    if (!shown_) {
      shown_ = true;
      PositionDialog();
      // The hooks are set before Show, so the first activation already reaches DialogActivated. It
      // finds deactivated_ false and does nothing; only a return after a deactivation resumes the
      // check.
      form_->OnActivateHook = [this] { DialogActivated(); };
      form_->OnDeactivateHook = [this] { deactivated_ = true; };
      form_->Show();
    }
    // Runs on every call, not just the first, because each problem word has a selection of its own
    // that the dialog may cover.
    AvoidSelection();
  }

  void HideSpellDialog(bool close) override {
    if (!form_) return;
    // The position is stored before the close test, so it is also kept at the end of a pass that
    // leaves the dialog open.
    if (spell_.DialogInitialPos() == ipLastUserPos) {
      spell_.Config().SetDialogX(form_->Placement.Left);
      spell_.Config().SetDialogY(form_->Placement.Top);
    }
    // Inside a sequence the dialog stays open between passes.
    if (!close) return;
    shown_ = false;
    // The hooks go before Hide, so a focus change caused by hiding can neither set deactivated_
    // nor resume the check.
    form_->OnActivateHook = nullptr;
    form_->OnDeactivateHook = nullptr;
    form_->Hide();
    Release();
  }

  void PromptWord(const std::string& word, bool repeated) override {
    if (form_) form_->DialogControl.PromptWord(word, repeated);
  }

  void ShowEndMessage(const std::string& text, const std::string& caption) override {
    desktop::ShowMessageBox(text, caption, desktop::MessageBoxButtons::kOk,
                            desktop::MessageBoxIcon::kInformation);
  }

  bool AskYesNo(const std::string& text, const std::string& caption) override {
    return !spell_.OnAskYesNo || spell_.OnAskYesNo(text, caption);
  }

  TSpellDialogForm* Form() const { return form_.get(); }

 private:
  // The application's form when it supplies one, else the style's. The checked edit controls
  // belong to no form this component can see: the owner is the one the application names.
  std::unique_ptr<TSpellDialogForm> CreateSpellDialog() const {
    // The handler fills a plain TForm pointer, so its type has to be tested before the form can
    // serve as a spelling dialog. On the throw, supplied still owns the form and frees it.
    std::unique_ptr<classlib::TForm> supplied;
    spell_.DoCreateOrtoDialog(spell_.SpellDialogOwner, supplied, adSpellDialog);
    std::unique_ptr<TSpellDialogForm> form;
    if (supplied) {
      if (dynamic_cast<TSpellDialogForm*>(supplied.get()) == nullptr) {
        throw std::invalid_argument(
            "The form supplied for the spelling dialog is no spelling dialog");
      }
      // The cast cannot fail after the test above. Ownership passes from supplied to form in this
      // one statement, with nothing in between that could throw and leak it.
      form.reset(static_cast<TSpellDialogForm*>(supplied.release()));
    } else {
      if (spell_.DialogTypeSpelling == sdOffice) {
        form = std::make_unique<TSpellDialogV4>(spell_.Views(), spell_.Loop());
      } else {
        form = std::make_unique<TSpellDialog>(spell_.Views(), spell_.Loop());
      }
      form->HelpFile = spell_.HelpFile;
      form->HelpContext = spell_.HelpCtxSpellDialog;
    }
    spell_.ApplyUILanguageFonts(form.get(), true);
    form->PopupParent = spell_.SpellDialogOwner;
    return form;
  }

  // The form is released once the message that closed it has been handled: a button's click
  // handler may still be running on it.
  void Release() {
    // The shared_ptr makes the lambda copyable, which a captured unique_ptr would not allow. form_
    // is null from here on, so Form() reports no dialog and a new ShowSpellDialog builds another,
    // even while the old one awaits its message.
    std::shared_ptr<TSpellDialogForm> released(std::move(form_));
    released->Loop().Post([released] {});
  }

  // Coming back to the dialog after working in the document checks the changes made there.
  void DialogActivated() {
    if (!deactivated_) return;
    // Cleared before the call, so another activation during ResumeCheck does not start a second
    // resume. ResumeCheck itself returns at once when no check is running.
    deactivated_ = false;
    spell_.ResumeCheck();
  }

  TControlParser* Parser() const { return spell_.CurrentParser(); }

  void PositionDialog() {
    const desktop::Screen* screen = spell_.ScreenInfo();
    if (screen == nullptr) return;
    classlib::TFormPlacement& form = form_->Placement;
    switch (spell_.DialogInitialPos()) {
      // Both settings centre on the whole desktop rectangle: with a desktop from 0 to 1920 and a
      // form 400 wide, Left becomes 0 + (1920 - 400) / 2 = 760.
      case ipScreenCenter:
      case ipDesktopCenter: {
        const desktop::Rect desktop_rect = desktop::DesktopRect(*screen);
        form.Left = desktop_rect.left + (desktop_rect.Width() - form.Width) / 2;
        form.Top = desktop_rect.top + (desktop_rect.Height() - form.Height) / 2;
        break;
      }
      case ipUnderSelection:
        // With DialogShowImmediate the form keeps the placement it has; the AvoidSelection call
        // after Show may still move it.
        if (!spell_.DialogShowImmediate()) PlaceDialogNearSelection(true, true);
        break;
      case ipAvoidControl:
        PlaceDialogAvoidControl();
        break;
      case ipLastUserPos: {
        const int x = spell_.Config().GetDialogX();
        // A stored x of -1 stands for no remembered position, and the dialog is then placed off
        // the checked control.
        if (x == -1) {
          PlaceDialogAvoidControl();
        } else {
          MoveFormInWorkArea(*screen, form, x, spell_.Config().GetDialogY());
        }
        break;
      }
      case ipUserDefined:
      case ipIgnore:
        break;
    }
  }

  void PlaceDialogNearSelection(bool horizontal, bool vertical) {
    if (!Parser() || !spell_.ScreenInfo()) return;
    const TParserRect selection = Parser()->GetSelectionScreenRect();
    // Without a screen position for the selection the form stays where it is. Callers rely on this
    // test and need not make it themselves.
    if (!HasScreen(selection)) return;
    PlaceFormNearRect(*spell_.ScreenInfo(), form_->Placement, ToRect(selection), horizontal,
                      vertical);
  }

  // Below the control, else right of it, above it or left of it, as room allows.
  void PlaceDialogAvoidControl() {
    const desktop::Screen* screen = spell_.ScreenInfo();
    if (!Parser() || screen == nullptr) return;
    const TParserRect control = Parser()->GetControlScreenRect();
    // Room is measured on the monitor the form is on now, which need not be the one that shows the
    // control.
    const std::optional<desktop::Monitor> monitor = MonitorOfForm(*screen, form_->Placement);
    if (!HasScreen(control) || !monitor) return;
    classlib::TFormPlacement& form = form_->Placement;
    const desktop::Rect& bounds = monitor->bounds;
    int left = form.Left;
    int top = form.Top;
    // The first side with enough room wins. With a monitor bottom of 1080, a control ending at 700
    // and a form 300 high, 1080 >= 1000 holds and the form goes below. A control ending at 900
    // would need 1200, so the right side is tried next.
    if (bounds.bottom >= control.bottom + form.Height) {
      left = control.left;
      top = control.bottom;
    } else if (bounds.right >= control.right + form.Width) {
      left = control.right;
      top = control.top;
    } else if (control.top - form.Height >= bounds.top) {
      left = control.left;
      top = control.top - form.Height;
    } else if (control.left - form.Width >= bounds.left) {
      left = control.left - form.Width;
      top = control.top;
    } else if (spell_.DialogShowImmediate()) {
      left = (control.left + control.right) / 2 - form.Width / 2;
      top = (control.top + control.bottom) / 2 - form.Height / 2;
    } else {
      PlaceDialogNearSelection(true, true);
      return;
    }
    MoveFormInWorkArea(*screen, form, left, top);
  }

  void AvoidSelection() {
    if (!Parser()) return;
    const TSpellDialogAvoidPos avoid = spell_.DialogSelectionAvoid();
    if (avoid == saNone) return;
    // saMove and saMoveUpDown place the dialog anew for every word, while the other modes move it
    // only when it covers the selection. Sideways moves are allowed for saAvoid and saMove alone.
    const bool always = avoid == saMove || avoid == saMoveUpDown;
    const bool horizontal = avoid == saAvoid || avoid == saMove;
    const TParserRect selection = Parser()->GetSelectionScreenRect();
    // A form at 100, 100 sized 400 by 300 covers a selection from 450, 200 to 520, 216, since 450
    // < 500 and 200 < 400, and so it is moved. A selection starting at x 500 leaves it in place.
    if (!always && !(HasScreen(selection) && Intersect(form_->Placement, ToRect(selection)))) {
      return;
    }
    PlaceDialogNearSelection(horizontal, true);
  }

  TOrtoSpellDialogs& spell_;
  std::unique_ptr<TSpellDialogForm> form_;
  bool shown_ = false;
  bool deactivated_ = false;
};

TOrtoSpellDialogs::TOrtoSpellDialogs(classlib::TViewFactory* views, const desktop::Screen* screen,
                                     classlib::MessageLoop& loop)
    : views_(views), screen_(screen), loop_(loop), hosting_(std::make_unique<Hosting>(*this)) {
  SetUIType(suiDialog);
  // The base gets a plain pointer while hosting_ keeps the ownership, so the destructor has to
  // take the pointer back.
  SetDialogHost(hosting_.get());
  // The suggestion popup as a menu of the desktop, unless the application shows its own.
  if (views_ != nullptr) {
    OnPopupDoMenu = [this](const std::vector<TSpellPopupEntry>& entries, int x, int y,
                           int& action, std::string& chosen) {
      // The popup form is kept for later menus instead of being made for each one.
      if (!popup_form_) popup_form_ = std::make_unique<TSpellPopupForm>(views_, loop_);
      popup_form_->Popup(entries, x, y, action, chosen);
    };
  }
}

// Members are destroyed before the base class destructor runs, so without this reset the base
// would still hold a pointer to the freed host.
TOrtoSpellDialogs::~TOrtoSpellDialogs() { SetDialogHost(nullptr); }

void TOrtoSpellDialogs::SetUILanguage(TSpellLanguageType language) {
  TOrtoSpellBase::SetUILanguage(language);
  if (HasOfficeDialogTexts(language)) return;
  if (DialogTypeSpelling == sdOffice) DialogTypeSpelling = sdOrto;
  if (DialogTypeConfiguration == sdOffice) DialogTypeConfiguration = sdOrto;
}

TSpellDialogForm* TOrtoSpellDialogs::SpellDialog() const { return hosting_->Form(); }

void TOrtoSpellDialogs::WaitForCheckEnd() {
  // Evaluated again on each round, so the wait ends once a handled message has ended the check.
  const auto running = [this] { return CheckRunning(); };
  // With no dialog or no view factory the messages are pumped here instead. That loop also stops
  // when the message loop is terminated, so the check may still be running on return.
  if (TSpellDialogForm* form = SpellDialog(); form != nullptr && views_ != nullptr) {
    views_->WaitWhile(*form, running);
    return;
  }
  while (running() && !loop_.Terminated()) loop_.HandleMessage();
}

bool TOrtoSpellDialogs::OpenAddress(const std::string& address) const {
  // A handler replaces the whole step, including the test of the address, and its answer is
  // returned as it is.
  if (OnOpenAddress) return OnOpenAddress(address);
  return util::IsOpenableAddress(address) && Kvb_ShellOpen(address);
}

}  // namespace spell
