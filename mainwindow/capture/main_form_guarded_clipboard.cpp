// TMainForm's guarded clipboard access: the text and image reads and writes through the class
// library's clipboard object, each retried with a growing pause while another program holds
// the clipboard, a second pass on a fresh object, and a tagged status report instead of an
// exception when every try failed.
#include <functional>
#include <optional>
#include <vector>
#include <stdexcept>

#include "capture/image_file_dib.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/os/clock.h"

namespace mainwindow {

namespace {

// Base pause in milliseconds. Each failed try waits this times its attempt number, so the waits
// run 100, 200, 300 and so on.
constexpr std::uint32_t kGuardPauseStepMs = 100;

}  // namespace

// Creates the clipboard wrapper on first use and hands out the same one afterwards. The form keeps
// ownership through clipboard_object_, so callers must not delete the pointer.
classlib::TClipboard* TMainForm::DefaultClipboardObject() {
  if (!clipboard_object_) {
    clipboard_object_ =
        std::make_unique<classlib::TClipboard>(platform_.ClipboardAccess(), desktop::kNoWindow);
  }
  return clipboard_object_.get();
}

// Makes two tries per pass. A null result and an exception both lead to a pause and another try,
// but only an exception raises the counter. With passes = 1 it gives up after 100 + 200 = 300 ms
// of waiting and returns null, which callers have to expect.
classlib::TClipboard* TMainForm::SafeGetClipboardObject(int passes) {
  for (int attempt = 1; attempt <= 2 * passes; ++attempt) {
    try {
      classlib::TClipboard* clipboard = ClipboardObjectSource();
      if (clipboard != nullptr) return clipboard;
    } catch (const std::exception&) {
      ++ClipEventsExceptionCount;
      TriggerStatsUpdate();
    }
    os::SleepMs(kGuardPauseStepMs * static_cast<std::uint32_t>(attempt));
  }
  ShowStatusMessageError("Error CB4: error getting clipboard object", false, false, false);
  return nullptr;
}

// Shared retry loop behind the kv_qvn_safe methods. With passes = 1 it makes two tries (300 ms of
// pauses), then calls itself with passes = 2 for four more (1000 ms), so work may run six times
// before failure_text is shown. The work must therefore be repeatable from its start. It blocks
// the calling thread while it sleeps.
bool TMainForm::RunGuardedClipboardWork(classlib::TClipboard*& clipboard, int passes,
                                        const std::function<void(classlib::TClipboard&)>& work,
                                        const std::string& failure_text) {
  for (int attempt = 1; attempt <= 2 * passes; ++attempt) {
    try {
      // A missing object fails like a clipboard that raised, so the second pass can mend it.
      if (clipboard == nullptr) throw std::runtime_error("no clipboard object");
      work(*clipboard);
      return true;
    } catch (const std::exception&) {
      ++ClipEventsExceptionCount;
      TriggerStatsUpdate();
      os::SleepMs(kGuardPauseStepMs * static_cast<std::uint32_t>(attempt));
    }
  }
  // Only a call with passes = 1 gets the second round. The nested call passes 2, which ends the
  // recursion and leaves the error message to be shown once.
  if (passes == 1) {
    AppProcessMessages("kv_qvn_safe");
    // The pointer is taken by reference, so the caller also ends up holding the newly fetched
    // object.
    clipboard = ClipboardObjectSource();
    AppProcessMessages("kv_qvn_safe");
    return RunGuardedClipboardWork(clipboard, 2, work, failure_text);
  }
  ShowStatusMessageError(failure_text, false, false, false);
  return false;
}

// False means either that the format is absent or that every try failed; only the status message
// tells the two apart.
bool TMainForm::kv_qvn_safe_hasformat(classlib::TClipboard*& clipboard,
                                      desktop::ClipboardFormat format, int passes) {
  bool has = false;
  const bool ok = RunGuardedClipboardWork(
      clipboard, passes, [&](classlib::TClipboard& object) { has = object.HasFormat(format); },
      "Error CB1: error getting clipboard hasformat");
  return ok && has;
}

// An empty result can mean an empty text or a failed read.
std::string TMainForm::kv_qvn_safe_gettext(classlib::TClipboard*& clipboard, int passes) {
  std::string text;
  if (!RunGuardedClipboardWork(
          clipboard, passes, [&](classlib::TClipboard& object) { text = object.AsText(); },
          "Error CB2: error getting clipboard text")) {
    return {};
  }
  return text;
}

bool TMainForm::kv_qvn_safe_settext(classlib::TClipboard*& clipboard, const std::string& text,
                                    int passes) {
  return RunGuardedClipboardWork(
      clipboard, passes,
      [&](classlib::TClipboard& object) {
        object.SetAsText(text);
        // Runs only after the text was set without an exception, so a failed try marks nothing.
        MarkClipboardAsPlaced();
      },
      "Error CB3: error setting clipboard text");
}

bool TMainForm::kv_qvn_safe_setimage(classlib::TClipboard*& clipboard,
                                     const std::string& file_name, int passes) {
  return RunGuardedClipboardWork(
      clipboard, passes,
      [&](classlib::TClipboard& object) {
        // The file is loaded inside the work because the bytes are moved into the clipboard call,
        // and each retry needs its own copy. An unreadable file is thus retried with the same
        // pauses as a busy clipboard.
        std::optional<std::vector<std::uint8_t>> dib =
            capture::ImageFileToDib(file_name, options_->acNumberEditImagePasteDPI.Value());
        if (!dib) throw classlib::Exception("Cannot load image file " + file_name);
        object.SetAsData(desktop::kCfDib, std::move(*dib));
        MarkClipboardAsPlaced();
      },
      "Error CiB3: error setting clipboard image");
}

// Makes a single try on the platform clipboard, without the wrapper object, pauses or a status
// message. Failure shows only in the result and the exception counter.
bool TMainForm::SetClipboardImageFromFile(const std::string& file_name,
                                          bool empty_clipboard_first) {
  try {
    std::optional<std::vector<std::uint8_t>> dib =
        capture::ImageFileToDib(file_name, options_->acNumberEditImagePasteDPI.Value());
    if (!dib) throw classlib::Exception("Cannot load image file " + file_name);
    desktop::Clipboard& clipboard = platform_.ClipboardAccess();
    // Emptying comes after the load check, so an unreadable file leaves the clipboard's contents
    // in place.
    if (empty_clipboard_first) clipboard.Empty();
    // A refused bitmap still counts as set.
    clipboard.SetData(desktop::kCfDib, std::move(*dib));
    return true;
  } catch (const std::exception&) {
    ++ClipEventsExceptionCount;
    TriggerStatsUpdate();
    return false;
  }
}

bool TMainForm::SafeSetClipboardText(const std::string& text) {
  classlib::TClipboard* clipboard = SafeGetClipboardObject(1);
  // The pointer may be null here. The guarded loop treats that as a failed try and asks for the
  // object again before its second round.
  return kv_qvn_safe_settext(clipboard, text, 1);
}

void TMainForm::MarkClipboardAsPlaced() { CaptureBlob.markClipboardAsPlaced(); }

}  // namespace mainwindow
