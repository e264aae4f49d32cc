#include "platform/desktop/message_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingPresenter : desktop::MessageBoxPresenter {
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons) override {
    shown.push_back(caption + "|" + text);
  }
  std::vector<std::string> shown;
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
  desktop::ShowMessageBox("three", "Error", desktop::MessageBoxButtons::kOk);
  EXPECT_EQ(outer.shown, std::vector<std::string>{"Error|two"});
}

}  // namespace
