#include "platform/sim/sim_modal_driver.h"

#include "platform/classlib/message_loop.h"

namespace sim {

classlib::TModalResult SimModalDriver::RunModal(classlib::TForm& form) {
  trace_.Add("modal " + form.Name());
  const classlib::TModalResult answer = Script ? Script(form) : classlib::mrCancel;
  if (form.ModalResult != classlib::mrNone) return form.ModalResult;
  return answer;
}

void SimModalDriver::WaitWhile(classlib::TForm& form, const std::function<bool()>& busy) {
  trace_.Add("wait " + form.Name());
  classlib::MessageLoop& loop = form.Loop();
  if (WaitScript) WaitScript(form);
  // What the script's clicks posted; never a wait for more (the virtual clock stands still).
  while (busy() && loop.ProcessMessages()) {
  }
}

}  // namespace sim
