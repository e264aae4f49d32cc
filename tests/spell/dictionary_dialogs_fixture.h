// The fixture of the dictionary dialogs' tests: an engine over two main dictionaries ("Small"
// and "Other English") and three custom ones ("Ann.adu" used and active, "Autocorrect.adu",
// "SHOUT.adu"), a view factory whose modal shows a test's script answers, and a trash of the
// test's own for deleted dictionaries.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/classlib/form.h"
#include "platform/classlib/list_box.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/view_factory.h"
#include "small_engine.h"
#include "spell/orto_config.h"
#include "spell/orto_spell_dialogs.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace spell::testing {

// Answers every modal show with the script; without one, Cancel.
class ScriptedViews final : public classlib::TViewFactory {
 public:
  void AttachView(classlib::TForm&) override {}
  classlib::TModalResult RunModal(classlib::TForm& form) override {
    return Script ? Script(form) : classlib::mrCancel;
  }
  std::function<classlib::TModalResult(classlib::TForm&)> Script;
};

class DictionaryDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("XDG_DATA_HOME", data_home_.str());
    ConfigureSmallEngine(spell_, dir_.str());
    adm_build::AdmOptions other;
    other.title = "Other English";
    WriteFileBytes(dir_.str() + "/Other.adm", adm_build::BuildAdm({"colour"}, other));
    spell_.SetConfigDefaultMain({kSmallDictionary, "Other.adm"});
    for (const char* name : {"Ann.adu", "Autocorrect.adu", "SHOUT.adu"}) {
      spell_.NewCustomDictionary(name);
    }
    spell_.Config().SetCustomDictionaries({"Ann.adu"});
    spell_.Config().SetActiveCustom("Ann.adu");
  }

  // The row with that caption; -1 for none.
  static int RowOf(const classlib::TListView& list, const std::string& caption) {
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Item(i).Caption == caption) return i;
    }
    return -1;
  }
  static int RowOf(const classlib::TListBox& list, const std::string& caption) {
    const auto& items = list.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i] == caption) return static_cast<int>(i);
    }
    return -1;
  }

  testing_support::TempDir dir_;
  testing_support::TempDir data_home_;
  testing_support::ScopedEnvironment environment_;
  ScriptedViews views_;
  TOrtoSpellDialogs spell_{&views_, nullptr};
};

}  // namespace spell::testing
