// A started main window whose clip grid lists a clip table of the engine's layout, made in a
// database folder of the test's own through the components, with helpers that add clips and
// read the listed rows back from the grid model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clip_table_maker.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "main_form_fixture.h"

namespace testing_support {

class ClipListTest : public MainFormTest {
 protected:
  ClipListTest() {
    database_.SetDatabaseName(kDatabase);
    database_.SetDirectory(database_folder_.str());
    database_.Open();
    CreateClipTable(database_);
  }

  // A started program whose clip table is open with the rows (Index 1, 2, ... in order).
  std::unique_ptr<ProgramInstance> StartWithClips(const std::vector<ClipRow>& rows) {
    auto program = Start();
    dbc::TLEDRATable& table = program->main->TableClips;
    table.SetDatabaseName(kDatabase);
    table.SetTableName("ClipTable");
    table.Open();
    for (const ClipRow& row : rows) AddClip(*program, row);
    table.First();
    return program;
  }

  static void AddClip(ProgramInstance& program, const ClipRow& row) {
    AppendClip(program.main->TableClips, row);
  }

  // The Index of every row the grid lists, in order.
  static std::vector<std::int32_t> ListedIndexes(ProgramInstance& program) {
    classlib::TDBGrid& grid = program.main->tvClips;
    std::vector<std::int32_t> indexes;
    for (int row = 0; row < grid.RowCount(); ++row) {
      indexes.push_back(std::stoi(grid.CellText(row, 0)));
    }
    return indexes;
  }

  static std::int32_t FocusedIndex(ProgramInstance& program) {
    classlib::TDBGrid& grid = program.main->tvClips;
    const int row = grid.FocusedRow();
    return row < 0 ? -1 : std::stoi(grid.CellText(row, 0));
  }

  // Focuses and selects the row alone, as a click does.
  static void ClickRow(ProgramInstance& program, int row) {
    classlib::TDBGrid& grid = program.main->tvClips;
    grid.FocusRow(row);
    grid.ClearSelection();
    grid.SelectRow(row, true);
  }

  static constexpr char kDatabase[] = "ClipListTest";
  dbc::TComponentUnit unit_;
  TempDir database_folder_;
  dbc::TLEDRADatabase database_;
};

}  // namespace testing_support
