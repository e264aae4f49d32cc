// A memo fed as a line sink: single lines land at the end, a batch arrives as one change, and
// clearing empties it.
#include <gtest/gtest.h>

#include "platform/classlib/memo_line_sink.h"

namespace classlib {
namespace {

TEST(MemoLineSinkTest, LinesGoToTheEndAndABatchIsOneChange) {
  TMemo memo("RichEditLog", {"kept"});
  int changes = 0;
  memo.OnChange = [&](TComponent&) { ++changes; };
  TMemoLineSink sink(memo);

  sink.AppendLine("one");
  EXPECT_EQ(memo.Lines(), (TStringLines{"kept", "one"}));
  EXPECT_EQ(changes, 1);

  sink.BeginUpdate();
  sink.AppendLine("two");
  sink.BeginUpdate();
  sink.AppendLine("three");
  sink.EndUpdate();
  EXPECT_EQ(memo.Lines().size(), 2u) << "nothing shows before the outer batch ends";
  sink.EndUpdate();
  EXPECT_EQ(memo.Lines(), (TStringLines{"kept", "one", "two", "three"}));
  EXPECT_EQ(changes, 2);

  sink.EndUpdate();  // unpaired: harmless
  sink.Clear();
  EXPECT_TRUE(memo.Lines().empty());
  sink.AppendLine("");
  EXPECT_EQ(memo.Lines(), (TStringLines{""})) << "an empty line is a line";
}

TEST(MemoLineSinkTest, ClearingInsideABatchDropsWhatItHeld) {
  TMemo memo("RichEditLog", {"old"});
  TMemoLineSink sink(memo);
  sink.BeginUpdate();
  sink.AppendLine("dropped");
  sink.Clear();
  sink.AppendLine("new");
  sink.EndUpdate();
  EXPECT_EQ(memo.Lines(), (TStringLines{"new"}));
}

}  // namespace
}  // namespace classlib
