/*
 * Keeps the process's single settings object in one atomic pointer, which the constructor claims,
 * the destructor clears and the getter reads.
 */
#include "dbengine/core/engine/engine_instance.h"

#include <atomic>
#include <stdexcept>

#include "dbengine/core/engine/data_engine.h"

namespace dbe {
namespace {

std::atomic<TEngineInstance*> g_engine_instance{nullptr};

}  // namespace

TEngineInstance::TEngineInstance() : data_engine_(std::make_unique<TDataEngine>()) {
  TEngineInstance* expected = nullptr;
  // The exchange succeeds only while the pointer is null. A second constructor throws here, its
  // own new engine is freed with data_engine_, and the first instance stays registered.
  if (!g_engine_instance.compare_exchange_strong(expected, this)) {
    throw std::logic_error("the engine instance exists already");
  }
}

TEngineInstance::~TEngineInstance() {
  TEngineInstance* self = this;
  // This runs before data_engine_ is destroyed, so lookups already get null while the engine is
  // torn down.
  g_engine_instance.compare_exchange_strong(self, nullptr);
}

TEngineInstance* GetEngineInstance() { return g_engine_instance.load(); }

}  // namespace dbe
