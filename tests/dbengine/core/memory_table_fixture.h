// A fixture for the engine's file classes, which need a table to belong to: a fresh engine with
// one session and the table "Clips" of an in-memory directory.
#pragma once

#include <gtest/gtest.h>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_instance.h"

namespace dbe {

class MemoryTableTest : public ::testing::Test {
 protected:
  TEngineInstance instance_;
  TDataEngine& engine_ = instance_.DataEngine();
  TDataSession& session_ = *engine_.CreateSession();
  TDataDirectory directory_{session_, "", "Memory"};
  TDataTable table_{directory_, "Clips"};
};

}  // namespace dbe
