// The simulated file dialogs: scripted answers taken in order, a bare name in the dialog's
// folder, the default extension, the replace question, an open dialog's existing file, and the
// trace.
#include "platform/sim/sim_file_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/classlib/message_loop.h"
#include "platform/sim/sim_desktop.h"
#include "support/temp_dir.h"

namespace {

using desktop::FileDialogKind;
using desktop::FileDialogRequest;

// Members are built in declaration order and the later ones need the earlier: the desktop takes
// the loop, and the dialogs write into the desktop's trace. Keep that order.
class SimFileDialogsTest : public ::testing::Test {
 protected:
  // The stream is a temporary, closed at the end of the statement, so old.csv is on disk before a
  // test opens it or is asked about replacing it.
  SimFileDialogsTest() { std::ofstream(dir_ / "old.csv") << "old"; }
  FileDialogRequest Request(FileDialogKind kind) {
    FileDialogRequest request;
    request.kind = kind;
    request.title = "Pick";
    request.default_ext = "csv";
    request.initial_dir = dir_.str();
    return request;
  }

  testing_support::TempDir dir_;
  classlib::MessageLoop loop_;
  sim::SimDesktop desktop_{loop_};
  sim::SimFileDialogs dialogs_{desktop_.trace()};
};

TEST_F(SimFileDialogsTest, AnswersAreTakenInOrderAndTraced) {
  const std::string folder = dir_.str() + "/";
  // An absent answer means cancel, and replace is the reply held ready should the dialog ask about
  // an existing file. The extension is added before that check: "old" becomes old.csv, which
  // exists, so the question comes.
  const struct {
    const char* name;
    FileDialogKind kind;
    std::optional<std::string> answer;
    bool replace;
    std::optional<std::string> chosen;
  } cases[] = {
      {"a bare name in the folder, extension added", FileDialogKind::kSave, "new", true, folder + "new.csv"},
      {"cancel", FileDialogKind::kSave, std::nullopt, true, std::nullopt},
      {"replace refused", FileDialogKind::kSave, folder + "old.csv", false, std::nullopt},
      {"replace agreed", FileDialogKind::kSave, folder + "old", true, folder + "old.csv"},
      {"open an existing file", FileDialogKind::kOpen, "old.csv", true, folder + "old.csv"},
      {"open a missing file", FileDialogKind::kOpen, "none.csv", true, std::nullopt},
      {"a folder", FileDialogKind::kFolder, "/tmp", true, "/tmp"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // One answer is queued for each run; an answer left unused by one row would shift those of the
    // rows after it.
    if (row.answer) {
      dialogs_.Choose(*row.answer, row.replace);
    } else {
      dialogs_.Cancel();
    }
    EXPECT_EQ(dialogs_.Run(Request(row.kind)), row.chosen);
  }
  EXPECT_EQ(dialogs_.Requests().size(), std::size(cases));
  EXPECT_EQ(dialogs_.Run(Request(FileDialogKind::kOpen)), std::nullopt) << "no answer left: cancel";
  // The times stay 0 because nothing here advances the clock. A missing file and a refused
  // replacement both end in the same "cancelled" line as a plain cancel.
  EXPECT_EQ(desktop_.trace().Text(),
            "0 file dialog save Pick\n0 file dialog chose " + folder + "new.csv\n"
            "0 file dialog save Pick\n0 file dialog cancelled\n"
            "0 file dialog save Pick\n0 file dialog asks to replace " + folder + "old.csv\n"
            "0 file dialog cancelled\n"
            "0 file dialog save Pick\n0 file dialog asks to replace " + folder + "old.csv\n"
            "0 file dialog chose " + folder + "old.csv\n"
            "0 file dialog open Pick\n0 file dialog chose " + folder + "old.csv\n"
            "0 file dialog open Pick\n0 file dialog cancelled\n"
            "0 file dialog folder Pick\n0 file dialog chose /tmp\n"
            "0 file dialog open Pick\n0 file dialog cancelled\n");
}

TEST_F(SimFileDialogsTest, TheOfferedNamesFolderWinsAndNoPromptMeansNoQuestion) {
  FileDialogRequest request = Request(FileDialogKind::kSave);
  // The folder of this name takes precedence over initial_dir, so "y" becomes sub/y.csv.
  request.file_name = dir_.str() + "/sub/x.csv";
  dialogs_.Choose("y");
  EXPECT_EQ(dialogs_.Run(request), dir_.str() + "/sub/y.csv");
  request = Request(FileDialogKind::kSave);
  request.overwrite_prompt = false;
  // The reply held ready is a refusal, so getting old.csv back shows that the question was not
  // put.
  dialogs_.Choose("old.csv", false);
  EXPECT_EQ(dialogs_.Run(request), dir_.str() + "/old.csv");
  EXPECT_EQ(desktop_.trace().Text().find("asks to replace"), std::string::npos);
}

}  // namespace
