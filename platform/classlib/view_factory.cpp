// The default wait for a modeless form: the form's own loop, until the caller is done.
#include "platform/classlib/view_factory.h"

#include "platform/classlib/form.h"
#include "platform/classlib/message_loop.h"

namespace classlib {

void TViewFactory::WaitWhile(TForm& form, const std::function<bool()>& busy) {
  // The form may be freed by a message handled here once the caller is done: only the loop
  // is used after the first call.
  MessageLoop& loop = form.Loop();
  while (busy() && !loop.Terminated()) loop.HandleMessage();
}

}  // namespace classlib
