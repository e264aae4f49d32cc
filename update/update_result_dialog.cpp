/*
 * Holds the dialog as plain data for a view to draw. The constructor lays out the controls,
 * Initialize then fills in their texts and shows the dialog, and Command turns an id into an
 * action. Ending is only a change of state made by End, which a driver sees through HasEnded and
 * Result.
 */
#include "update/update_result_dialog.h"

#include <stdexcept>
#include <utility>

namespace update {
namespace {

TDialogControl PushButton(int id, TDialogUnits bounds, std::string text) {
  TDialogControl button;
  button.id = id;
  button.kind = TDialogControlKind::kPushButton;
  button.bounds = bounds;
  button.text = std::move(text);
  button.flat = true;
  button.multi_line = true;
  button.centred = true;
  return button;
}

// The kind is not set here because TDialogControl starts out as kEdit.
TDialogControl ReadOnlyEdit(int id, TDialogUnits bounds) {
  TDialogControl edit;
  edit.id = id;
  edit.bounds = bounds;
  edit.read_only = true;
  return edit;
}

// The dialog's controls as its resource lays them out, in tab order.
std::vector<TDialogControl> ResourceControls() {
  TDialogControl message = ReadOnlyEdit(TUpdateResultDialog::kMessageEdit, {7, 7, 376, 21});
  message.multi_line = true;
  TDialogControl whats_new = ReadOnlyEdit(TUpdateResultDialog::kWhatsNewEdit, {7, 42, 376, 151});
  whats_new.multi_line = true;
  whats_new.vertical_scroll_bar = true;
  whats_new.auto_vertical_scroll = true;
  TDialogControl label = ReadOnlyEdit(TUpdateResultDialog::kWhatsNewLabel, {7, 32, 60, 10});
  label.auto_horizontal_scroll = true;
  return {
      PushButton(TUpdateResultDialog::kDoneButton, {333, 198, 50, 24}, " Done. "),
      PushButton(TUpdateResultDialog::kWebPageButton, {7, 198, 155, 24},
                 " Visit program web page to download update. "),
      std::move(message),
      std::move(whats_new),
      std::move(label),
  };
}

}  // namespace

// The edits have no text and visible_ is false until Initialize runs, so a view built before that
// call would show an empty dialog.
TUpdateResultDialog::TUpdateResultDialog(TUpdateResultTexts texts,
                                         std::function<bool(const std::string&)> open_address)
    : texts_(std::move(texts)),
      open_address_(std::move(open_address)),
      controls_(ResourceControls()),
      focused_(kDoneButton) {}

void TUpdateResultDialog::Initialize() {
  caption_ = texts_.caption;
  MutableControl(kMessageEdit).text = texts_.message;
  MutableControl(kWhatsNewEdit).text = texts_.whats_new;
  MutableControl(kWhatsNewLabel).text = "WHAT'S NEW:";
  MutableControl(kDoneButton).visible = true;
  // Without a web page the button is hidden but stays in controls_, so Control(kWebPageButton)
  // still finds it and the tab order is unchanged.
  MutableControl(kWebPageButton).visible = !texts_.web_page.empty();
  visible_ = true;
}

bool TUpdateResultDialog::Command(int id) {
  switch (id) {
    case kOkCommand:
      End(kResultOk);
      return true;
    case kWebPageButton:
      // What the browser makes of it is its own affair; the dialog stays open.
      if (open_address_) open_address_(texts_.web_page);
      return true;
    case kDoneButton:
      End(kResultDone);
      return true;
    // Ids without a case, kCancelCommand among them, change nothing in the model.
    default:
      return false;
  }
}

const TDialogControl& TUpdateResultDialog::Control(int id) const {
  for (const auto& control : controls_) {
    if (control.id == id) return control;
  }
  throw std::out_of_range("the update result dialog has no control " + std::to_string(id));
}

TDialogControl& TUpdateResultDialog::MutableControl(int id) {
  // Reuses the const lookup, including its throw for an unknown id. Casting const away is valid
  // because this method is not const and controls_ is not a const member.
  return const_cast<TDialogControl&>(std::as_const(*this).Control(id));
}

void TUpdateResultDialog::End(int result) {
  ended_ = true;
  result_ = result;
  visible_ = false;
}

}  // namespace update
