// A started main window whose clip grid lists the clip store's clip table, with helpers that
// add clips, set the current group's conditions and read the listed rows back from the grid
// model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "main_form_fixture.h"

namespace testing_support {

class ClipListTest : public MainFormTest {
 protected:
  // A started program whose clip table holds the rows (Index 1, 2, ... in order).
  std::unique_ptr<ProgramInstance> StartWithClips(const std::vector<ClipRow>& rows) {
    auto program = Start();
    // The start-up shows the current group, whose refilter follows 100 ms later.
    RunFor(*program, 200);
    dbc::TLEDRATable& table = Table(*program);
    EXPECT_TRUE(table.Active());
    for (const ClipRow& row : rows) AppendClip(table, row);
    table.First();
    return program;
  }

  static clipstore::ClipStore& Store(ProgramInstance& program) { return *program.main->Store(); }
  static dbc::TLEDRATable& Table(ProgramInstance& program) { return Store(program).TableClips; }

  static void AddClip(ProgramInstance& program, const ClipRow& row) {
    AppendClip(Table(program), row);
  }

  // The current group's condition and its plain membership, as the clip store sets them.
  static void SetGroup(ProgramInstance& program, const std::string& filter,
                       const std::string& membership, bool is_virtual = false) {
    clipstore::ClipStore& store = Store(program);
    store.CurrentGroupSqlFilter = filter;
    store.CurrentGroupMembershipFilter = membership;
    store.CurrentGroupIsVirtual = is_virtual;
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
};

}  // namespace testing_support
