#include "platform/sim/sim_modal_driver.h"

namespace sim {

classlib::TModalResult SimModalDriver::RunModal(classlib::TForm& form) {
  trace_.Add("modal " + form.Name());
  const classlib::TModalResult answer = Script ? Script(form) : classlib::mrCancel;
  if (form.ModalResult != classlib::mrNone) return form.ModalResult;
  return answer;
}

}  // namespace sim
