// The program entry: builds the real desktop (X11 with Qt views), creates the forms in their
// order (the main window, then the options dialog) and runs the message loop until the main
// window closes. Without a display it says so in one line and ends, writing nothing.
#include <cstdio>
#include <exception>
#include <memory>

#include "mainwindow/form/main_form.h"
#include "mainwindow/lifecycle/termination_watch.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/qt/qt_platform.h"
#include "util/kv_app_folder.h"
#include "util/kv_system.h"

int main(int argc, char** argv) {
  KV_InitCommonControls();
  classlib::MessageLoop& loop = classlib::MainLoop();
  std::unique_ptr<qtview::QtPlatform> platform;
  try {
    platform = std::make_unique<qtview::QtPlatform>(argc, argv, loop);
  } catch (const qtview::NoDisplay& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  try {
    auto main_form =
        std::make_unique<mainwindow::TMainForm>(*platform, KV_GetAppDirectory(nullptr), loop);
    main_form->SetMainForm(true);
    auto options = std::make_unique<mainwindow::TOptionsForm>(
        main_form->rsStorage, main_form->CaptureBlob, platform->Views(), loop);
    main_form->NoteOptionsFormCreated(*options);
    loop.SetExceptionHandler(
        [&main_form](const std::exception& error) { main_form->ApplicationException(error); });
    if (!main_form->SingleInstanceRefused()) main_form->Show();
    {
      // A logout or kill ends the program as File > Exit does, from the loop.
      mainwindow::TTerminationWatch termination(*main_form, loop);
      loop.Run();
    }
    loop.SetExceptionHandler(nullptr);
    options.reset();
    main_form.reset();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Quillvane: %s\n", error.what());
    return 1;
  }
  return 0;
}
