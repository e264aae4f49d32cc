// TTemporaryPassword: puts a password in force in a session for the object's life, so that a
// table encrypted with it can be created, and takes it out again on every path. A password the
// session knows already is left alone.
#pragma once

#include <string>

namespace dbe {

class TDataSession;

class TTemporaryPassword {
 public:
  // Nothing happens unless wanted (the table is to be encrypted).
  TTemporaryPassword(TDataSession& session, const std::string& password, bool wanted);
  ~TTemporaryPassword();
  TTemporaryPassword(const TTemporaryPassword&) = delete;
  TTemporaryPassword& operator=(const TTemporaryPassword&) = delete;

 private:
  TDataSession& session_;
  std::string password_;
  bool added_ = false;
};

}  // namespace dbe
