// Which Qt platform the program's windows live on: the X11 one beside the program's own X
// connection, also in a Wayland session, unless the user forces another through
// QT_QPA_PLATFORM or a -platform argument.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <string>
#include <vector>

#include "platform/classlib/message_loop.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_start_arguments.h"
#include "qt_on_xvfb.h"

namespace {

TEST(QtStartArgumentsTest, TheX11PlatformUnlessTheUserChoseOne) {
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    const char* forced_platform;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nothing chosen", {"quillvane"}, nullptr, {"quillvane", "-platform", "xcb"}},
      {"empty variable chooses nothing", {"quillvane"}, "", {"quillvane", "-platform", "xcb"}},
      {"other arguments kept", {"quillvane", "-style", "fusion"}, nullptr,
       {"quillvane", "-platform", "xcb", "-style", "fusion"}},
      {"variable chose", {"quillvane"}, "wayland", {"quillvane"}},
      {"argument chose", {"quillvane", "-platform", "offscreen"}, nullptr,
       {"quillvane", "-platform", "offscreen"}},
      {"argument with two dashes chose", {"quillvane", "--platform", "vnc"}, nullptr,
       {"quillvane", "--platform", "vnc"}},
      {"a platform argument without a value chooses nothing", {"quillvane", "-platform"}, nullptr,
       {"quillvane", "-platform", "xcb", "-platform"}},
      {"no program name", {}, nullptr, {"quillvane", "-platform", "xcb"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    qtview::QtStartArguments arguments(static_cast<int>(row.argv.size()), row.argv.data(),
                                       row.forced_platform);
    EXPECT_EQ(arguments.Texts(), row.expected);
    ASSERT_EQ(arguments.Count(), static_cast<int>(row.expected.size()));
    for (int i = 0; i < arguments.Count(); ++i) EXPECT_EQ(arguments.Values()[i], row.expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(arguments.Values()[arguments.Count()], nullptr);
  }
}

class QtPlatformChoiceOnXvfb : public testing_support::QtOnXvfb {
 protected:
  // The platform Qt runs on when the program starts with these arguments.
  std::string StartedPlatform(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    qtview::QtPlatform platform(argc, argv.data(), loop_);
    return QGuiApplication::platformName().toStdString();
  }
};

// A Wayland session beside the X display (a socket that does not answer stands in for the
// compositor): the windows still go to X.
TEST_F(QtPlatformChoiceOnXvfb, AWaylandSessionStillGetsTheX11Platform) {
  environment_.Unset("QT_QPA_PLATFORM");
  environment_.Set("WAYLAND_DISPLAY", "quillvane-test-no-such-socket");
  environment_.Set("XDG_SESSION_TYPE", "wayland");
  EXPECT_EQ(StartedPlatform({"quillvane"}), "xcb");
}

TEST_F(QtPlatformChoiceOnXvfb, TheUsersChoiceHolds) {
  environment_.Set("QT_QPA_PLATFORM", "offscreen");
  EXPECT_EQ(StartedPlatform({"quillvane"}), "offscreen");
  environment_.Unset("QT_QPA_PLATFORM");
  EXPECT_EQ(StartedPlatform({"quillvane", "-platform", "offscreen"}), "offscreen");
}

}  // namespace
