/*
 * Sends message boxes and questions to whichever presenter is installed, held in one pointer that
 * all the functions share. With none installed, messages and yes/no questions are written to
 * standard error and the questions return No. The scoped class swaps the pointer and later puts
 * the former one back, so nested scopes must end in the reverse order of their start.
 */
#include "message_box.h"

#include <cstdio>

namespace desktop {
namespace {

// The one presenter; owned by whoever installed it.
MessageBoxPresenter* g_presenter = nullptr;

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption,
                    MessageBoxButtons buttons) {
  if (g_presenter != nullptr) {
    g_presenter->Show(text, caption, buttons);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void ShowMessageBox(const std::string& text, const std::string& caption,
                    MessageBoxButtons buttons, MessageBoxIcon icon) {
  if (g_presenter != nullptr) {
    g_presenter->ShowWithIcon(text, caption, buttons, icon);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

bool AskYesNo(const std::string& text, const std::string& caption, MessageBoxIcon icon) {
  if (g_presenter != nullptr) return g_presenter->AskYesNo(text, caption, icon);
  std::fprintf(stderr, "%s: %s (answered No)\n", caption.c_str(), text.c_str());
  return false;
}

bool AskYesNoWithDetail(const std::string& text, const std::string& detail,
                        const std::string& caption, MessageBoxIcon icon) {
  if (g_presenter != nullptr) return g_presenter->AskYesNoWithDetail(text, detail, caption, icon);
  std::fprintf(stderr, "%s: %s\n%s\n(answered No)\n", caption.c_str(), text.c_str(),
               detail.c_str());
  return false;
}

bool AskSaveFileName(const std::string& title, const std::string& default_ext,
                     const std::string& filter, std::string& file_name) {
  // The short circuit leaves file_name untouched when there is no presenter.
  return g_presenter != nullptr && g_presenter->AskSaveFileName(title, default_ext, filter, file_name);
}

ScopedMessageBoxPresenter::ScopedMessageBoxPresenter(MessageBoxPresenter& presenter)
    : previous_(g_presenter) {
  // Only the address is kept, so the presenter must outlive this scope.
  g_presenter = &presenter;
}

// Putting back the saved pointer, not null, lets an inner scope hand over to the outer presenter
// again.
ScopedMessageBoxPresenter::~ScopedMessageBoxPresenter() { g_presenter = previous_; }

}  // namespace desktop
