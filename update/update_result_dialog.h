// The update result dialog as a form model: its frame and five controls (placed in dialog
// units, in tab order), the texts it shows, and what its commands do. A view (the Qt one, or a
// test's script) builds itself from the model once it is initialised and sends it the commands
// the user gives; the dialog has ended when HasEnded() says so. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace update {

struct TDialogUnits {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

enum class TDialogControlKind { kPushButton, kEdit };

struct TDialogControl {
  int id = 0;
  TDialogControlKind kind = TDialogControlKind::kEdit;
  TDialogUnits bounds;
  std::string text;  // Windows-1252
  bool visible = true;
  bool tab_stop = true;
  // Push buttons.
  bool flat = false;
  bool centred = false;
  // Both; edits only read.
  bool multi_line = false;
  bool read_only = false;
  bool vertical_scroll_bar = false;
  bool auto_vertical_scroll = false;
  bool auto_horizontal_scroll = false;
};

// What the dialog shows; the caption replaces the frame's own at initialisation.
struct TUpdateResultTexts {
  std::string web_page;
  std::string caption;
  std::string message;
  std::string whats_new;
};

class TUpdateResultDialog {
 public:
  static constexpr int kWebPageButton = 1014;
  static constexpr int kDoneButton = 1015;
  static constexpr int kWhatsNewEdit = 1016;
  static constexpr int kMessageEdit = 1017;
  static constexpr int kWhatsNewLabel = 1018;
  // The commands the keyboard gives: Enter and Escape.
  static constexpr int kOkCommand = 1;
  static constexpr int kCancelCommand = 2;
  // How the dialog ended.
  static constexpr int kResultOk = 1;
  static constexpr int kResultDone = 8;
  // The frame in dialog units; centred on the screen, a caption and a modal frame, no system
  // menu and so no close box.
  static constexpr TDialogUnits kFrame = {0, 0, 390, 229};

  // open_address opens the web page in the desktop's browser.
  TUpdateResultDialog(TUpdateResultTexts texts,
                      std::function<bool(const std::string&)> open_address);
  TUpdateResultDialog(const TUpdateResultDialog&) = delete;
  TUpdateResultDialog& operator=(const TUpdateResultDialog&) = delete;

  // Fills the controls from the texts and shows the dialog; the Done button has the focus.
  void Initialize();
  // A command from a control or the keyboard; true when the dialog handled it. Escape is left
  // to the default handling, so it does not close the dialog.
  bool Command(int id);

  const std::string& Caption() const { return caption_; }
  bool IsVisible() const { return visible_; }
  // The controls in tab order.
  const std::vector<TDialogControl>& Controls() const { return controls_; }
  // Throws std::out_of_range for an id the dialog does not have.
  const TDialogControl& Control(int id) const;
  int FocusedControl() const { return focused_; }
  bool HasEnded() const { return ended_; }
  int Result() const { return result_; }

 private:
  TDialogControl& MutableControl(int id);
  void End(int result);

  TUpdateResultTexts texts_;
  std::function<bool(const std::string&)> open_address_;
  std::string caption_ = "Dialog";
  std::vector<TDialogControl> controls_;
  int focused_ = 0;
  bool visible_ = false;
  bool ended_ = false;
  int result_ = 0;
};

// Runs a dialog modally: the Qt view with its own loop, or a test's scripted answers.
class TUpdateDialogDriver {
 public:
  virtual ~TUpdateDialogDriver() = default;
  // Returns once the dialog has ended.
  virtual void RunModal(TUpdateResultDialog& dialog) = 0;
};

}  // namespace update
