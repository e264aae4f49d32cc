// The process's engine-wide settings object as the engine core sees it: the owner of the one
// TDataEngine. The dataset components' settings object derives from it; the engine core reaches
// its engine through GetEngineInstance.
// At most one exists at a time; it is created and freed on the GUI thread, read from any thread.
#pragma once

#include <memory>

namespace dbe {

class TDataEngine;

class TEngineInstance {
 public:
  // Creates the engine and becomes the process's instance; throws std::logic_error when another
  // instance exists.
  TEngineInstance();
  virtual ~TEngineInstance();
  TEngineInstance(const TEngineInstance&) = delete;
  TEngineInstance& operator=(const TEngineInstance&) = delete;

  TDataEngine& DataEngine() const { return *data_engine_; }

 private:
  std::unique_ptr<TDataEngine> data_engine_;
};

// The engine-wide settings object; nullptr before it is created and after it is freed.
TEngineInstance* GetEngineInstance();

}  // namespace dbe
