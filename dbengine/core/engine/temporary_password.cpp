#include "dbengine/core/engine/temporary_password.h"

#include "dbengine/core/engine/data_session.h"

namespace dbe {

TTemporaryPassword::TTemporaryPassword(TDataSession& session, const std::string& password,
                                       bool wanted)
    : session_(session), password_(password) {
  if (!wanted || session_.PasswordExists(password_)) return;
  session_.AddPassword(password_);
  added_ = true;
}

TTemporaryPassword::~TTemporaryPassword() {
  if (!added_) return;
  try {
    session_.RemovePassword(password_);
  } catch (...) {
    // A remote session that cannot be reached keeps it until it ends; a destructor must not throw.
  }
}

}  // namespace dbe
