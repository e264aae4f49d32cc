/*
 * Checks that message boxes and yes/no questions go to the presenter installed last, and that the
 * one before it takes over when the inner scope ends. The presenters here open no window: they
 * record caption and text in a list, and one of them also gives a fixed answer. Each presenter is
 * declared before the scoped object that installs it, so it is still alive when the installation
 * is undone.
 */
#include "platform/desktop/message_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Does not override AskYesNo, so a question falls to the base class, which answers no.
struct RecordingPresenter : desktop::MessageBoxPresenter {
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons) override {
    shown.push_back(caption + "|" + text);
  }
  std::vector<std::string> shown;
};

struct AnsweringPresenter : RecordingPresenter {
  explicit AnsweringPresenter(bool answer) : answer(answer) {}
  bool AskYesNo(const std::string& text, const std::string& caption,
                desktop::MessageBoxIcon) override {
    shown.push_back(caption + "|" + text);
    return answer;
  }
  bool answer;
};

TEST(MessageBoxTest, GoesToTheInstalledPresenterWhileItIsInstalled) {
  RecordingPresenter outer;
  {
    desktop::ScopedMessageBoxPresenter install_outer(outer);
    RecordingPresenter inner;
    {
      desktop::ScopedMessageBoxPresenter install_inner(inner);
      desktop::ShowMessageBox("one", "Error", desktop::MessageBoxButtons::kOk);
    }
    desktop::ShowMessageBox("two", "Error", desktop::MessageBoxButtons::kOk);
    EXPECT_EQ(inner.shown, std::vector<std::string>{"Error|one"});
  }
  // Both scopes have ended, so this message must reach neither list.
  desktop::ShowMessageBox("three", "Error", desktop::MessageBoxButtons::kOk);
  EXPECT_EQ(outer.shown, std::vector<std::string>{"Error|two"});
}

TEST(MessageBoxTest, AQuestionIsAnsweredByThePresenterAndIsNoWhereNobodyCanAnswer) {
  // No presenter is installed at this point, and a question that nobody sees must not count as
  // consent.
  EXPECT_FALSE(desktop::AskYesNo("Delete?", "Confirm", desktop::MessageBoxIcon::kWarning));
  RecordingPresenter cannot_ask;
  {
    desktop::ScopedMessageBoxPresenter install(cannot_ask);
    EXPECT_FALSE(desktop::AskYesNo("Delete?", "Confirm", desktop::MessageBoxIcon::kWarning));
  }
  for (const bool answer : {true, false}) {
    AnsweringPresenter presenter(answer);
    desktop::ScopedMessageBoxPresenter install(presenter);
    EXPECT_EQ(desktop::AskYesNo("Delete?", "Confirm", desktop::MessageBoxIcon::kQuestion), answer);
    EXPECT_EQ(presenter.shown, std::vector<std::string>{"Confirm|Delete?"});
  }
}

}  // namespace
