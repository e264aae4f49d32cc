// The component unit's start and end: the default engine component and the session "Default"
// that exist for the whole program, and the accessors other components find them by.
// The program (or a test) holds one TComponentUnit for as long as it uses the components.
#pragma once

#include <memory>

namespace dbc {

class TLEDRAEngine;
class TLEDRASession;

// nullptr outside the unit's lifetime.
TLEDRAEngine* GetDefaultEngine();
TLEDRASession* GetDefaultSession();

class TComponentUnit {
 public:
  // Creates the default engine component (and with it the engine-wide settings object when
  // it is the first engine component), then the default session, registered first, named
  // "Default". std::logic_error when a unit exists already.
  TComponentUnit();
  // Frees the default engine component (the last one frees the settings object, which stops
  // the engine and closes every session), then the default session.
  ~TComponentUnit();
  TComponentUnit(const TComponentUnit&) = delete;
  TComponentUnit& operator=(const TComponentUnit&) = delete;

 private:
  std::unique_ptr<TLEDRAEngine> engine_;
  std::unique_ptr<TLEDRASession> session_;
};

}  // namespace dbc
