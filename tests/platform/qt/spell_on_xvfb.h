// A spelling view test on Qt: the Qt platform and a spelling engine over the small test
// dictionaries, made on demand once the display is up, and a dialog's buttons pressed as a user
// presses them. Members go in reverse: the engine, then the platform.
#pragma once

#include <QPushButton>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "../../spell/small_engine.h"
#include "platform/qt/qt_platform.h"
#include "qt_on_xvfb.h"
#include "spell/orto_spell.h"
#include "support/temp_dir.h"

namespace testing_support {

class SpellOnXvfb : public QtOnXvfb {
 protected:
  // The Qt platform and the engine, configured with the small dictionaries.
  spell::TOrtoSpell& StartSpell() {
    platform_ = std::make_unique<qtview::QtPlatform>(argc_, argv_, loop_);
    spell_ = std::make_unique<spell::TOrtoSpell>(platform_->Views(), &platform_->ScreenInfo(), loop_);
    spell::testing::ConfigureSmallEngine(*spell_, dictionaries_.str());
    return *spell_;
  }

  // Clicks the dialog's button of that name; a missing one fails the test and closes the
  // dialog, so that the code waiting on it returns.
  static void Press(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    if (button == nullptr) {
      ADD_FAILURE() << "no button " << name;
      dialog.close();
      return;
    }
    button->click();
  }

  // Once the spelling options show: turns to the Custom Dictionary page, and once its New
  // button shows has on_prompt meet the new dictionary prompt, clicks New and hands the dialog
  // to after_new. The page not showing fails the test.
  static void OnNewCustomDictionaryPrompt(std::function<void(QWidget& prompt)> on_prompt,
                                          std::function<void(QWidget& dialog)> after_new) {
    WhenTopLevelShows("TSpellCheckConfigDialogV4", [on_prompt, after_new](QWidget& dialog) {
      auto* tabs = dialog.findChild<QTabBar*>("OptionsTabs");
      if (tabs == nullptr) {
        ADD_FAILURE() << "no OptionsTabs";
        dialog.close();
        return;
      }
      tabs->setCurrentIndex(2);
      QWidget* shown = &dialog;
      const auto new_button = [shown] { return shown->findChild<QPushButton*>("NewCustomButton"); };
      WhenHolds([new_button] { return new_button() != nullptr && ShownOnScreen(*new_button()); },
                [on_prompt, after_new, shown, new_button] {
                  WhenTopLevelShows("TNewCustomDictionary", on_prompt);
                  new_button()->click();
                  after_new(*shown);
                },
                "the Custom Dictionary page did not show");
    });
  }

  TempDir dictionaries_;

 private:
  // Qt keeps the program's arguments for its life.
  std::string name_ = "spell_view_test";
  int argc_ = 1;
  char* argv_[2] = {name_.data(), nullptr};

 protected:
  std::unique_ptr<qtview::QtPlatform> platform_;
  std::unique_ptr<spell::TOrtoSpell> spell_;
};

}  // namespace testing_support
