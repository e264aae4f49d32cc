// Modal message boxes without an owner window, for library code that must tell the user
// something. The desktop backend installs the presenter that really shows them; tests install
// their own. Used from the GUI thread only.
#pragma once

#include <string>

namespace desktop {

enum class MessageBoxButtons { kOk };
enum class MessageBoxIcon { kNone, kInformation, kWarning, kQuestion, kError };

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Texts are Windows-1252; returns once the user has closed the box.
  virtual void Show(const std::string& text, const std::string& caption,
                    MessageBoxButtons buttons) = 0;
  // With an icon; presenters that draw none show the box plainly.
  virtual void ShowWithIcon(const std::string& text, const std::string& caption,
                            MessageBoxButtons buttons, MessageBoxIcon icon) {
    (void)icon;
    Show(text, caption, buttons);
  }
  // A question with Yes and No; true for Yes. Presenters that cannot ask answer No, so nothing
  // that asks first goes ahead unasked.
  virtual bool AskYesNo(const std::string& text, const std::string& caption, MessageBoxIcon icon) {
    (void)text;
    (void)caption;
    (void)icon;
    return false;
  }
  // A question with a detail that must be seen whole (a keystroke script, say), shown in a
  // scrolling text below it; true for Yes. Presenters without such a text ask with the detail
  // after the question's text.
  virtual bool AskYesNoWithDetail(const std::string& text, const std::string& detail,
                                  const std::string& caption, MessageBoxIcon icon) {
    return AskYesNo(text + "\r\n\r\n" + detail, caption, icon);
  }
  // The save-file dialog: a title, the default extension, the filter ("name | *.ext") and the
  // file name in and out; true when the user chose a file. Presenters without one cancel.
  virtual bool AskSaveFileName(const std::string& title, const std::string& default_ext,
                               const std::string& filter, std::string& file_name) {
    (void)title;
    (void)default_ext;
    (void)filter;
    (void)file_name;
    return false;
  }
};

// Shows through the installed presenter; without one, the message goes to standard error so
// it is not lost.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons);
void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons,
                    MessageBoxIcon icon);

// Asks through the installed presenter; without one, the question goes to standard error and
// the answer is No.
bool AskYesNo(const std::string& text, const std::string& caption, MessageBoxIcon icon);

// As AskYesNo, with the detail shown whole.
bool AskYesNoWithDetail(const std::string& text, const std::string& detail,
                        const std::string& caption, MessageBoxIcon icon);

// Asks through the installed presenter; without one the dialog counts as cancelled.
bool AskSaveFileName(const std::string& title, const std::string& default_ext,
                     const std::string& filter, std::string& file_name);

// Makes a presenter the one that ShowMessageBox uses, for its lifetime.
class ScopedMessageBoxPresenter {
 public:
  explicit ScopedMessageBoxPresenter(MessageBoxPresenter& presenter);
  ~ScopedMessageBoxPresenter();
  ScopedMessageBoxPresenter(const ScopedMessageBoxPresenter&) = delete;
  ScopedMessageBoxPresenter& operator=(const ScopedMessageBoxPresenter&) = delete;

 private:
  MessageBoxPresenter* previous_;
};

}  // namespace desktop
