// A control's own font and a form's list of controls: a control without a font of its own
// takes its container's (ParentFont); giving it one ends that and clearing it brings it back.
// A dialog lists the controls of its content part, a command dialog those of its two columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/button.h"
#include "platform/classlib/command_dialog.h"
#include "platform/classlib/component.h"
#include "platform/classlib/control.h"
#include "platform/classlib/form.h"
#include "platform/classlib/list_box.h"

namespace classlib {
namespace {

TEST(ControlFontTest, AnOwnFontEndsParentFontUntilItIsCleared) {
  const TFont serif{"DejaVu Serif", 11, fpVariable, fsBold, clWindowText};
  const TFont mono{"DejaVu Sans Mono", 9, fpFixed, 0, clWindowText};
  struct Step {
    const char* name;
    void (*apply)(TControl& control, const TFont& serif, const TFont& mono);
    bool parent_font;
    const TFont* own;
  };
  // The steps run in order on one label, each starting from what the last one left. "given
  // another" therefore checks that a second font replaces the first without a clear between them.
  // A null own font means that the control must have none.
  const Step steps[] = {
      {"a new control", [](TControl&, const TFont&, const TFont&) {}, true, nullptr},
      {"given a font", [](TControl& c, const TFont& s, const TFont&) { c.SetOwnFont(s); }, false,
       &serif},
      {"given another", [](TControl& c, const TFont&, const TFont& m) { c.SetOwnFont(m); }, false,
       &mono},
      {"cleared", [](TControl& c, const TFont&, const TFont&) { c.ClearOwnFont(); }, true, nullptr},
  };
  TLabel label("Caption");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply(label, serif, mono);
    EXPECT_EQ(label.ParentFont(), step.parent_font);
    // Stops the test on a mismatch, since the comparison below dereferences the optional.
    ASSERT_EQ(label.OwnFont().has_value(), step.own != nullptr);
    if (step.own != nullptr) {
      EXPECT_EQ(*label.OwnFont(), *step.own);
    }
  }
}

// Its content part mixes a plain component with two controls, so Controls() has to leave the first
// out. The part holds the form's own members, which are all constructed before the constructor
// body adds them.
class ContentForm final : public TForm {
 public:
  ContentForm() : TForm("ContentForm", nullptr) {
    parts_.Add(owner_);
    parts_.Add(ok_);
    parts_.Add(list_);
  }
  const TComponents* ContentPart() override { return &parts_; }

  TComponent owner_{"NotAControl"};
  TButton ok_{"OK"};
  TListBox list_{"List"};

 private:
  TComponents parts_;
};

// Gives each column as pointers to its own members, which remain the dialog's.
class Columns final : public TCommandDialog {
 public:
  Columns() : TCommandDialog("Columns", nullptr) {}
  std::vector<TControl*> TextColumn() override { return {&label_, &list_}; }
  std::vector<TButton*> ButtonColumn() override { return {&ok_}; }

  TLabel label_{"Label"};
  TListBox list_{"List"};
  TButton ok_{"OK"};
};

// Keeps the order of Controls(), so the comparisons below check the order as well as the names.
std::vector<std::string> NamesOf(TForm& form) {
  std::vector<std::string> names;
  for (TControl* control : form.Controls()) names.push_back(control->Name());
  return names;
}

TEST(ControlFontTest, AFormListsItsControls) {
  TForm plain("Plain", nullptr);
  ContentForm content;
  Columns columns;
  // A form that names no content part lists nothing.
  EXPECT_TRUE(NamesOf(plain).empty());
  EXPECT_EQ(NamesOf(content), (std::vector<std::string>{"OK", "List"}));
  // The text column comes first, then the buttons: Label and List, then OK.
  EXPECT_EQ(NamesOf(columns), (std::vector<std::string>{"Label", "List", "OK"}));
  // A new form, unlike a new control, starts with ParentFont off.
  EXPECT_FALSE(plain.ParentFont);
}

}  // namespace
}  // namespace classlib
