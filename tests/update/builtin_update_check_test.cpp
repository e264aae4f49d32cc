/*
 * Runs the update check end to end without an updater program, so that the built-in check does the
 * work. A test writes a descriptor into a temporary folder, routes replies on a loopback server
 * and calls the check with menu or start-up switches. The outcome is then read from two recorders:
 * message boxes land in one, result dialogs and opened web pages in the fake services. Both
 * recorders pile up over calls, so a test that checks more than once clears them or counts on. The
 * last test drives the dialog class directly.
 */
#include "update/builtin_update_check.h"

#include <gtest/gtest.h>

#include "loopback_http_server.h"
#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "update/check_for_updates.h"
#include "update_test_support.h"

namespace {

using update::TUpdateResultDialog;
using update_testing::THttpReply;

constexpr const char* kMenuSwitches = "-show";
constexpr const char* kStartUpSwitches = "-shownew -nothingexit -dontofferfhupdaterpage -silenterror";
constexpr const char* kCaption = "Update Check for: Quillvane";

// The program folder of these tests holds a descriptor for the installed version 1.2 whose
// version file the loopback server publishes.
class BuiltInUpdateCheckTest : public ::testing::Test {
 protected:
  // The version file address holds the server's port, which is known only at run time, so the
  // descriptor is written anew for each test.
  void SetUp() override {
    WriteDescriptor("<WebPage>https://quillvane.example/</WebPage>\r\n<Version>1.2</Version>\r\n"
                    "<VersionFileRemote>" + server_.Url("/q/version.txt") +
                    "</VersionFileRemote>\r\n");
  }
  void WriteDescriptor(const std::string& text) {
    testing_support::WriteFileBytes(folder_ / "quillvane.fhupdate", text);
  }
  // Replaces the earlier reply for the same path, so a test can publish a second version halfway
  // through. Further tags go in through the second argument.
  void Publish(const std::string& version, const std::string& more = {}) {
    server_.Route("/q/version.txt",
                  {200, "<Program_Version>" + version + "</Program_Version>\n" + more});
  }
  // Passes no updater hint and does not force the built-in check; that one runs because the folder
  // holds no updater. The result 0 stands for this case, while 1 means an updater took over. The
  // default title "a" asks for the automatic caption.
  int Check(const std::string& switches, const std::string& title = "a") {
    return KV_CheckForUpdates(fakes_.services, "Quillvane", folder_.str() + "/", "", switches,
                              title, false);
  }
  const std::vector<update_testing::TShownDialog>& Dialogs() const { return fakes_.dialogs.dialogs; }

  update_testing::TLoopbackHttpServer server_;
  testing_support::TempDir folder_;
  update_testing::TTestServices fakes_;
  // Has to stand before install_boxes_, which is built from a reference to it and must be gone
  // before it is destroyed.
  update_testing::TRecordingPresenter boxes_;
  desktop::ScopedMessageBoxPresenter install_boxes_{boxes_};
};

TEST_F(BuiltInUpdateCheckTest, EqualVersionsShowTheUpToDateBox) {
  // Written with one part more than the installed 1.2, yet the two count as equal.
  Publish("1.2.0");
  EXPECT_EQ(Check(kMenuSwitches), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, kCaption);
  EXPECT_EQ(boxes_.boxes[0].text, "Quillvane is up to date (v1.2).\r\n\r\n Update check complete.");
  EXPECT_TRUE(Dialogs().empty());
}

// The what's-new file is found beside the version file under its default name, as the published
// text names none. Only the sections above the installed 1.2 are shown, in the order the file has
// them.
TEST_F(BuiltInUpdateCheckTest, ANewerVersionShowsTheDialogWithWhatsNewInEitherOrder) {
  struct Row {
    const char* name;
    std::string whats_new_file;
    std::string shown;
  };
  // Both files lose 1.2 and what is older: the first is cut at its end, the second at its
  // beginning. Line feeds come out as CR LF, and a "v" in a section heading stays in the text but
  // does not disturb the comparison.
  const Row rows[] = {
      {"newest first", "@1.4\nfour\n@1.3\nthree\n@1.2\ntwo\n", "@1.4\r\nfour\r\n@1.3\r\nthree\r\n"},
      {"oldest first", "@v1.1\none\n@v1.2\ntwo\n@v1.3\nthree\n@v1.4\nfour\n",
       "@v1.3\r\nthree\r\n@v1.4\r\nfour\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Publish("1.4");
    server_.Route("/q/whatsnew.txt", {200, row.whats_new_file});
    // Without this the second row would find two dialogs and look at the first row's.
    fakes_.dialogs.dialogs.clear();
    EXPECT_EQ(Check(kStartUpSwitches), 0);
    ASSERT_EQ(Dialogs().size(), 1u);
    const auto& dialog = Dialogs()[0];
    EXPECT_EQ(dialog.caption, kCaption);
    EXPECT_EQ(dialog.message,
              "A new version of Quillvane is available (v1.4).\r\n\r\n"
              "You can now visit the web page and download the latest update.");
    EXPECT_EQ(dialog.whats_new, row.shown);
    EXPECT_EQ(dialog.label, "WHAT'S NEW:");
    EXPECT_TRUE(dialog.web_page_button_visible);
    EXPECT_EQ(dialog.focused_control, TUpdateResultDialog::kDoneButton);
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

// Each row runs the same situation twice, first with the start-up switches, where nothing may
// appear, then with the menu switches, where the user gets an answer. The second run shows that
// the first one was silent because of its switches and not because nothing had happened.
TEST_F(BuiltInUpdateCheckTest, TheStartUpSwitchesKeepEverythingButANewVersionSilent) {
  update_testing::TRefusingPort refusing;
  // The connection stays open without a reply, so the check has to give up by itself for this row
  // to end, in both runs.
  server_.Route("/silent", THttpReply::NeverAnswers());
  struct Row {
    const char* name;
    std::string version_file;  // the descriptor's address
    std::string published;
    std::string menu_message;  // what the menu command shows in the dialog; empty: the box
  };
  // The last three rows publish 1.3 at the usual address, which their descriptor does not name. A
  // check that read it all the same would find a new version and break the silence.
  const Row rows[] = {
      {"up to date", server_.Url("/q/version.txt"), "1.2", ""},
      {"installed is newer", server_.Url("/q/version.txt"), "1.1",
       "You have a newer version of Quillvane (v1.2) than what's on the web (v1.1).\r\n\r\n"
       "You can visit the web page and check for updates manually."},
      {"not found", server_.Url("/q/missing.txt"), "1.3",
       "Could not download internet version file for Quillvane at " +
           server_.Url("/q/missing.txt") +
           "\r\n\r\nYou can visit the web page and check for updates manually."},
      {"refused", refusing.Url("/v.txt"), "1.3",
       "Could not download internet version file for Quillvane at " + refusing.Url("/v.txt") +
           "\r\n\r\nYou can visit the web page and check for updates manually."},
      {"never answers", server_.Url("/silent"), "1.3",
       "Could not download internet version file for Quillvane at " + server_.Url("/silent") +
           "\r\n\r\nYou can visit the web page and check for updates manually."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Overwrites the descriptor from SetUp, since the address differs from row to row. Plain line
    // feeds are accepted here as well as the CR LF used there.
    WriteDescriptor("<WebPage>https://quillvane.example/</WebPage>\n<Version>1.2</Version>\n"
                    "<VersionFileRemote>" + row.version_file + "</VersionFileRemote>\n");
    Publish(row.published);
    fakes_.dialogs.dialogs.clear();
    boxes_.boxes.clear();
    EXPECT_EQ(Check(kStartUpSwitches), 0);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(boxes_.boxes.empty());

    EXPECT_EQ(Check(kMenuSwitches), 0);
    // Equal versions are reported in the message box, the other outcomes in the dialog.
    if (row.menu_message.empty()) {
      EXPECT_EQ(boxes_.boxes.size(), 1u);
    } else {
      ASSERT_EQ(Dialogs().size(), 1u);
      EXPECT_EQ(Dialogs()[0].message, row.menu_message);
      // With no newer version to describe, the dialog fills the what's-new field with this fixed
      // text.
      EXPECT_EQ(Dialogs()[0].whats_new,
                "Please visit the Quillvane program web page for more information and to learn "
                "about the latest features.");
    }
  }
}

// The download succeeds here, so the message must differ from the one for a file that could not be
// fetched.
TEST_F(BuiltInUpdateCheckTest, AVersionFileWithoutTheVersionTagNamesItsAddress) {
  server_.Route("/q/version.txt", {200, "<WhatsNewFile>none</WhatsNewFile>\n"});
  EXPECT_EQ(Check(kMenuSwitches), 0);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].message, "Remote version information for Quillvane not found in " +
                                      server_.Url("/q/version.txt") +
                                      "\r\n\r\nYou can visit the web page and check for updates "
                                      "manually.");
}

// The start-up switches silence failed downloads and equal versions, but not a descriptor that
// leaves the check with no version file to ask for. The request count shows that no default
// address is tried.
TEST_F(BuiltInUpdateCheckTest, WithoutAVersionFileAddressTheDialogShowsEvenAtStartUp) {
  WriteDescriptor("<WebPage>https://quillvane.example/</WebPage>\n<Version>1.2</Version>\n");
  EXPECT_EQ(Check(kStartUpSwitches), 0);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].message, "You can visit the web page and check for updates manually.");
  EXPECT_EQ(server_.RequestCount("/q/version.txt"), 0);

  // "-nohelperweb" skips the web too, and without a web page the button hides.
  WriteDescriptor("<Version>1.2</Version>\n<VersionFileRemote>" + server_.Url("/q/version.txt") +
                  "</VersionFileRemote>\n");
  EXPECT_EQ(Check("-nohelperweb"), 0);
  // The recorder was not cleared, so the second dialog is at index 1.
  ASSERT_EQ(Dialogs().size(), 2u);
  EXPECT_EQ(Dialogs()[1].message, "Could not determine web page to check.");
  EXPECT_FALSE(Dialogs()[1].web_page_button_visible);
  EXPECT_EQ(server_.RequestCount("/q/version.txt"), 0);
}

// The first version file holds nothing but a new address, and the check goes on to the file there.
// "news.txt" is then resolved against that second address, giving /new/news.txt, and the page
// override from the second file replaces the descriptor's page.
TEST_F(BuiltInUpdateCheckTest, OverridesMoveTheVersionFileAndTheWebPage) {
  server_.Route("/q/version.txt",
                {200, "<Override_VersionFileRemote>" + server_.Url("/new/version.txt") +
                          "</Override_VersionFileRemote>\n"});
  server_.Route("/new/version.txt", {200,
                                     "<Program_Version>2.0</Program_Version>\n"
                                     "<WhatsNewFile>news.txt</WhatsNewFile>\n"
                                     "<Override_WebPage>https://moved.example/</Override_WebPage>\n"});
  server_.Route("/new/news.txt", {200, "@2.0\nbig\n@1.2\nold\n"});
  // The recorder plays these presses in order. Opening the page leaves the dialog up, so it takes
  // the Done press to produce the result checked below.
  fakes_.dialogs.commands = {TUpdateResultDialog::kWebPageButton, TUpdateResultDialog::kDoneButton};
  EXPECT_EQ(Check(kMenuSwitches), 0);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].whats_new, "@2.0\r\nbig\r\n");
  EXPECT_EQ(Dialogs()[0].result, TUpdateResultDialog::kResultDone);
  EXPECT_EQ(fakes_.opened, std::vector<std::string>{"https://moved.example/"});
}

// An override that names a local file is passed over when the version file came over HTTP, and the
// button opens the descriptor's page instead.
TEST_F(BuiltInUpdateCheckTest, AWebVersionFileCannotMakeTheWebPageALocalFile) {
  Publish("2.0", "<Override_WebPage>file:///etc/passwd</Override_WebPage>\n<WhatsNewFile>none</WhatsNewFile>\n");
  fakes_.dialogs.commands = {TUpdateResultDialog::kWebPageButton};
  EXPECT_EQ(Check(kMenuSwitches), 0);
  EXPECT_EQ(fakes_.opened, std::vector<std::string>{"https://quillvane.example/"});
}

// Both the version file and the what's-new file beside it are read straight from disk, with no
// server involved. The section for the installed 1.2 ends the shown text even though it has no
// lines of its own.
TEST_F(BuiltInUpdateCheckTest, FileAddressesWork) {
  testing_support::TempDir site;
  testing_support::WriteFileBytes(site / "version.txt", "<Program_Version>1.3</Program_Version>\n");
  testing_support::WriteFileBytes(site / "whatsnew.txt", "@1.3\nlocal news\n@1.2\n");
  WriteDescriptor("<WebPage>w</WebPage>\n<Version>1.2</Version>\n<VersionFileRemote>file://" +
                  (site / "version.txt") + "</VersionFileRemote>\n");
  EXPECT_EQ(Check(kStartUpSwitches), 0);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].whats_new, "@1.3\r\nlocal news\r\n");
  // Reading the what's-new text never deletes the published file.
  EXPECT_EQ(testing_support::ReadFileBytes(site / "whatsnew.txt"), "@1.3\nlocal news\n@1.2\n");
}

// With title "a" the same equal versions do show a box, so the title alone makes the difference in
// the first half.
TEST_F(BuiltInUpdateCheckTest, TheTitleDecidesAboutSilence) {
  Publish("1.2");
  // An empty or "." title keeps the up-to-date box away.
  EXPECT_EQ(Check(kMenuSwitches, "."), 0);
  EXPECT_EQ(Check(kMenuSwitches, ""), 0);
  EXPECT_TRUE(boxes_.boxes.empty());
  // ... and asks for the automatic caption when there is something to say.
  Publish("1.3");
  EXPECT_EQ(Check(kMenuSwitches, "."), 0);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].caption, kCaption);
  // Any other title is taken as the caption unchanged.
  EXPECT_EQ(Check(kMenuSwitches, "Mine"), 0);
  ASSERT_EQ(Dialogs().size(), 2u);
  EXPECT_EQ(Dialogs()[1].caption, "Mine");
}

// Switches are looked for as text, and the scanned folder is part of the parameter text. A folder
// named "q -nothingexit" therefore keeps the up-to-date box away although the menu switches do not
// ask for it.
TEST_F(BuiltInUpdateCheckTest, ASwitchTextInTheFolderNameCountsAsTheSwitch) {
  Publish("1.2");
  const std::string folder = folder_ / "q -nothingexit";
  ASSERT_TRUE(os::CreateDirectory(folder));
  // The check reads its descriptor from the folder it is given, so the one from SetUp is copied
  // there. Check() always passes folder_ itself, hence the direct call below.
  testing_support::WriteFileBytes(folder + "/quillvane.fhupdate",
                                  testing_support::ReadFileBytes(folder_ / "quillvane.fhupdate"));
  EXPECT_EQ(KV_CheckForUpdates(fakes_.services, "Quillvane", folder, "", kMenuSwitches, "a", false),
            0);
  // Tells a silent check from one that never ran: the version file was fetched once.
  EXPECT_EQ(server_.RequestCount("/q/version.txt"), 1);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST(UpdateResultDialog, DoneEndsItEscapeDoesNotAndTheWebPageButtonOpensThePage) {
  std::vector<std::string> opened;
  // The callback stands in for opening a browser. It holds a reference to the list, which must
  // therefore outlive the dialog.
  TUpdateResultDialog dialog({"https://w.example/", "Cap", "Msg", "News"},
                             [&opened](const std::string& address) {
                               opened.push_back(address);
                               return true;
                             });
  // The given caption is applied by Initialize, and until then a placeholder is reported.
  EXPECT_EQ(dialog.Caption(), "Dialog");
  dialog.Initialize();
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_EQ(dialog.Caption(), "Cap");
  // Tab order: Done, web page, message, what's new, label.
  std::vector<int> order;
  for (const auto& control : dialog.Controls()) order.push_back(control.id);
  EXPECT_EQ(order, (std::vector<int>{1015, 1014, 1017, 1016, 1018}));
  // The result tells whether the command was handled. Cancel is not, and the dialog stays open;
  // the web page button is, and it stays open too.
  EXPECT_FALSE(dialog.Command(TUpdateResultDialog::kCancelCommand));
  EXPECT_TRUE(dialog.Command(TUpdateResultDialog::kWebPageButton));
  EXPECT_FALSE(dialog.HasEnded());
  EXPECT_EQ(opened, std::vector<std::string>{"https://w.example/"});
  // Ending through OK hides the dialog and gives kResultOk, a result of its own beside the
  // kResultDone of the Done button.
  EXPECT_TRUE(dialog.Command(TUpdateResultDialog::kOkCommand));
  EXPECT_TRUE(dialog.HasEnded());
  EXPECT_EQ(dialog.Result(), TUpdateResultDialog::kResultOk);
  EXPECT_FALSE(dialog.IsVisible());
  EXPECT_THROW(dialog.Control(4242), std::out_of_range);
}

}  // namespace
