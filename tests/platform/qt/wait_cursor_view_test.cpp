// The wait cursor through Qt on a virtual display of the test's own: a wait scope shows Qt's
// busy cursor over the program's windows and puts the previous one back when it ends, nested
// scopes ending in order; a word sheet of the spelling options shows it while it fills.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>

#include "platform/desktop/wait_cursor.h"
#include "platform/qt/qt_platform.h"
#include "qt_on_xvfb.h"
#include "spell/custom_dictionary.h"
#include "spell/word_editors.h"

namespace {

// Named through QCursor: X11's headers, in the same unity batch, define CursorShape as a macro.
using CursorShapeOfQt = decltype(std::declval<QCursor>().shape());

// The cursor Qt shows over every window of the program; none when no override is set.
std::optional<CursorShapeOfQt> OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  if (cursor == nullptr) return std::nullopt;
  return cursor->shape();
}

// Notes the cursor showing while the sheet reads its pairs.
class WatchedDictionary final : public spell::TCustomDictionary {
 public:
  void GetAutoCorrectPair(int index, std::string& word, std::string& replacement) override {
    if (index == 0) shape_while_listing = OverrideShape();
    spell::TCustomDictionary::GetAutoCorrectPair(index, word, replacement);
  }
  std::optional<CursorShapeOfQt> shape_while_listing;
};

class WaitCursorOnXvfb : public testing_support::QtOnXvfb {};

TEST_F(WaitCursorOnXvfb, AScopeShowsQtsBusyCursorAndPutsThePreviousOneBack) {
  int argc = 1;
  char name[] = "wait_cursor_view_test";
  char* argv[] = {name, nullptr};
  qtview::QtPlatform platform(argc, argv, loop_);
  QWidget window;
  window.resize(200, 100);
  window.show();
  PumpUntil([&] { return window.isVisible(); });

  EXPECT_EQ(OverrideShape(), std::nullopt);
  {
    const desktop::ScopedWaitCursor outer;
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    {
      const desktop::ScopedWaitCursor inner;
      EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    // The inner end leaves the outer wait showing.
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
  }
  EXPECT_EQ(OverrideShape(), std::nullopt);

  WatchedDictionary dictionary;
  dictionary.AddAutoCorrect("teh", "the");
  spell::TPairSheet pairs;
  pairs.Bind(&dictionary);
  pairs.Show();
  EXPECT_EQ(dictionary.shape_while_listing, Qt::WaitCursor);
  EXPECT_EQ(pairs.AutoCorrectList.Count(), 1);
  EXPECT_EQ(OverrideShape(), std::nullopt);
}

}  // namespace
