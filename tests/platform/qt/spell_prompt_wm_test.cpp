// The new custom dictionary prompt under a window manager, which draws the title bar: the
// prompt is wide enough for its whole title beside the bar's buttons. A screenshot of the
// framed prompt goes to the artifacts folder.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>

#include "../x11/window_manager.h"
#include "spell_on_xvfb.h"

namespace {

using testing_support::VisibleTopLevel;

class SpellPromptUnderAWindowManager : public testing_support::SpellOnXvfb {
 protected:
  void SetUp() override {
    SpellOnXvfb::SetUp();
    if (IsSkipped()) return;
    const auto program = testing_support::WindowManager::FindProgram();
    if (!program) GTEST_SKIP() << "openbox is not installed";
    manager_ = std::make_unique<testing_support::WindowManager>(*program, server_->display_name());
  }

  std::unique_ptr<testing_support::WindowManager> manager_;
};

TEST_F(SpellPromptUnderAWindowManager, TheNewCustomDictionaryPromptShowsItsWholeTitle) {
  spell::TOrtoSpell& spell = StartSpell();
  QString title;
  int width = 0;
  int title_width = 0;
  bool shot = false;
  OnNewCustomDictionaryPrompt(
      [&](QWidget& prompt_widget) {
        QWidget* prompt = &prompt_widget;
        // Where the window manager framed it, once it has stayed so for a few looks in a row.
        auto last = std::make_shared<QRect>();
        auto same = std::make_shared<int>(0);
        testing_support::WhenHolds([prompt, last, same] {
          const QRect now = prompt->frameGeometry();
          *same = testing_support::ShownOnScreen(*prompt) && now == *last && now != prompt->geometry()
                      ? *same + 1
                      : 0;
          *last = now;
          return *same >= 4;
        }, [&, prompt] {
          title = prompt->windowTitle();
          width = prompt->width();
          QFont bold = prompt->font();
          bold.setBold(true);
          title_width = QFontMetrics(bold).horizontalAdvance(title);
          shot = ShootFrameWhenStill(*prompt, "quillvane_new_custom_dictionary_framed.png");
          Press(*prompt, "CancelButton");
        }, "the window manager did not frame the prompt");
      },
      [](QWidget& dialog) {
        QWidget* shown = &dialog;
        testing_support::WhenHolds(
            [] { return VisibleTopLevel("TNewCustomDictionary") == nullptr; },
            [shown] { Press(*shown, "OK"); }, "the prompt did not close");
      });
  spell.DoShowConfigDialog();

  EXPECT_EQ(title, QStringLiteral("New Custom Dictionary"));
  // The bar holds the title beside the window's icon and its buttons.
  EXPECT_GE(width, title_width + 100) << "title " << title_width << " px";
  EXPECT_TRUE(shot);
  EXPECT_EQ(VisibleTopLevel("TNewCustomDictionary"), nullptr);
  EXPECT_EQ(VisibleTopLevel("TSpellCheckConfigDialogV4"), nullptr);
}

}  // namespace
