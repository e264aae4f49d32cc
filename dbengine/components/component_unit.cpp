/*
 * Owns the default engine and session and publishes them through two plain pointers, which are set
 * once each object exists and cleared before it is destroyed.
 */
#include "dbengine/components/component_unit.h"

#include <stdexcept>

#include "dbengine/components/engine_component.h"
#include "dbengine/components/session_component.h"

namespace dbc {
namespace {

TLEDRAEngine* g_default_engine = nullptr;
TLEDRASession* g_default_session = nullptr;

}  // namespace

TLEDRAEngine* GetDefaultEngine() { return g_default_engine; }
TLEDRASession* GetDefaultSession() { return g_default_session; }

TComponentUnit::TComponentUnit() {
  // The engine pointer doubles as the mark that a unit exists, so clearing it in the destructor
  // allows a new one.
  if (g_default_engine != nullptr) throw std::logic_error("the component unit is started already");
  engine_ = std::make_unique<TLEDRAEngine>();
  g_default_engine = engine_.get();
  session_ = std::make_unique<TLEDRASession>();
  g_default_session = session_.get();
  session_->SetSessionName("Default");
}

TComponentUnit::~TComponentUnit() {
  g_default_engine = nullptr;
  engine_.reset();
  g_default_session = nullptr;
  session_.reset();
}

}  // namespace dbc
