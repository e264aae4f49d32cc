#include "dbengine/components/engine_component.h"

#include <memory>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/values/sql_literals.h"

namespace dbc {
namespace {

// The settings object lives from the first engine component to the last.
std::unique_ptr<TLEDRAEngineInstance> g_settings;
int g_engine_count = 0;

}  // namespace

TLEDRAEngine::TLEDRAEngine(classlib::TComponent* owner) : classlib::TComponent(owner) {
  if (g_settings == nullptr) g_settings = std::make_unique<TLEDRAEngineInstance>();
  ++g_engine_count;
}

TLEDRAEngine::~TLEDRAEngine() {
  Destroying();
  if (--g_engine_count == 0) g_settings.reset();
}

int TLEDRAEngine::ComponentCount() { return g_engine_count; }

TLEDRAEngineInstance& TLEDRAEngine::Settings() const { return *g_settings; }

bool TLEDRAEngine::Active() const { return Settings().GetActive(); }

void TLEDRAEngine::SetActive(bool active) {
  if (HasState(classlib::csLoading)) {
    streamed_active_ = active;
    Settings().SetActive(false);
    return;
  }
  Settings().SetActive(active);
}

void TLEDRAEngine::Loaded() {
  classlib::TComponent::Loaded();
  try {
    SetActive(streamed_active_);
    streamed_active_ = false;
  } catch (...) {
    // In a designer the error would go to the application's handler; a running program
    // passes it on, the flag staying set.
    if (!HasState(classlib::csDesigning)) throw;
  }
}

std::string TLEDRAEngine::QuoteSQLString(const std::string& text) {
  return dbe::QuotedSQLStr(text);
}

std::string TLEDRAEngine::DateTimeToSQLStr(classlib::TDateTime value, bool use_24_hour) {
  return dbe::DateTimeToSQLStr(value, use_24_hour);
}

}  // namespace dbc
