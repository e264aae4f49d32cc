// A fixture for the component tests: the component unit (default engine and session), a
// temporary database folder, and helpers that make and read tables through the engine cursor
// of a connected database component.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

class TLEDRATable;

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

  // A table of the "Clips" database with Index (primary), ParentId, Title and Hits and the
  // indexes ByParent (ParentId;Title) and ByHitsDown (Hits, descending), left open. Row i has
  // ParentId i % 3 + 1, Title "Note i" and Hits i.
  static void CreateParentNotes(TLEDRATable& table, const std::string& name, int rows);
  // The field's values from the first record to the last.
  static std::vector<int> Column(TLEDRATable& table, const std::string& field);
  // The message of the database error the call raises, or "<none>".
  static std::string ErrorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const classlib::EDatabaseError& error) {
      return error.Message();
    }
    return "<none>";
  }
  // Names the database "Clips" in the test's folder and opens it.
  void OpenClipsDatabase(TLEDRADatabase& database) {
    database.SetDatabaseName("Clips");
    database.SetDirectory(folder_.str());
    database.Open();
  }

  TComponentUnit unit_;
  testing_support::TempDir folder_;
};

}  // namespace dbc
