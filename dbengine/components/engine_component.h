// The engine component: the view through which forms and the program see and change the
// engine-wide settings and start or stop the engine. Every engine component shows the one
// settings object of the process (Settings()); the first one created makes it and the last
// one destroyed frees it. GUI thread only.
#pragma once

#include <string>

#include "dbengine/components/engine_settings.h"
#include "platform/classlib/component.h"
#include "platform/classlib/date_time.h"

namespace dbc {

inline constexpr const char* kEngineVersion = "4.30 Build 7";

class TLEDRAEngine : public classlib::TComponent {
 public:
  explicit TLEDRAEngine(classlib::TComponent* owner = nullptr);
  ~TLEDRAEngine() override;

  // The engine-wide settings and events, shared by every engine component.
  TLEDRAEngineInstance& Settings() const;

  bool Active() const;
  // While loading only remembered (the engine is stopped meanwhile); Loaded applies it.
  void SetActive(bool active);
  void Loaded() override;
  // Always "4.30 Build 7"; writing it does nothing.
  std::string EngineVersion() const { return kEngineVersion; }
  void SetEngineVersion(const std::string&) {}

  // The text as an SQL string literal: quotes doubled, control characters as '+#n+'.
  static std::string QuoteSQLString(const std::string& text);
  // The SQL literal of a date-time.
  static std::string DateTimeToSQLStr(classlib::TDateTime value, bool use_24_hour);

  // Forwarded to the settings object.
  void RegisterSession(TLEDRASession& session) { Settings().RegisterSession(session); }
  void UnregisterSession(TLEDRASession& session) { Settings().UnregisterSession(session); }
  TLEDRASession* FindSession(const std::string& name) { return Settings().FindSession(name); }
  TLEDRASession& GetSession(const std::string& name) { return Settings().GetSession(name); }
  std::int32_t AllocateSessionNumber() { return Settings().AllocateSessionNumber(); }
  void ReleaseSessionNumber(std::int32_t number) { Settings().ReleaseSessionNumber(number); }

  // How many engine components exist.
  static int ComponentCount();

 private:
  bool streamed_active_ = false;
};

}  // namespace dbc
