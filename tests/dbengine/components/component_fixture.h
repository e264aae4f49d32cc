// A fixture for the component tests: the component unit (default engine and session), a
// temporary database folder, and helpers that make and read tables through the engine cursor
// of a connected database component.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/engine_component.h"
#include "dbengine/components/session_component.h"
#include "dbengine/core/engine/data_engine.h"
#include "platform/classlib/database_error.h"
#include "support/temp_dir.h"

namespace dbc {

class ComponentTest : public ::testing::Test {
 protected:
  // A table with an "Index" primary key and a "Title" text, holding "<prefix> 1" .. n.
  static void CreateTitleTable(TLEDRADatabase& database, const std::string& name,
                               const std::string& prefix, int rows);
  // The titles in primary-key order.
  static std::vector<std::string> ReadTitles(TLEDRADatabase& database, const std::string& name);
  // Removes the table's rows whose title is the text.
  static void DeleteTitle(TLEDRADatabase& database, const std::string& name,
                          const std::string& title);

  TComponentUnit unit_;
  testing_support::TempDir folder_;
};

}  // namespace dbc
