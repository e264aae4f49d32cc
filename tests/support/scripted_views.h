// A view factory for headless dialog tests: each modal show is answered by the script kept
// under the form's name (none: Cancel), as a user would answer it; a result the form set
// itself (its own OK button) wins. The names of the forms shown are recorded in order.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/classlib/form.h"
#include "platform/classlib/view_factory.h"

namespace testing_support {

class ScriptedViews final : public classlib::TViewFactory {
 public:
  void AttachView(classlib::TForm&) override {}
  classlib::TModalResult RunModal(classlib::TForm& form) override {
    shown.push_back(form.Name());
    const auto script = scripts.find(form.Name());
    const classlib::TModalResult answer =
        script == scripts.end() ? classlib::mrCancel : script->second(form);
    return form.ModalResult != classlib::mrNone ? form.ModalResult : answer;
  }

  std::map<std::string, std::function<classlib::TModalResult(classlib::TForm&)>> scripts;
  std::vector<std::string> shown;
};

}  // namespace testing_support
