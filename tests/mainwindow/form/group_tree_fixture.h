// A started main window with clips filed in the default groups, and ways to reach the group
// tree's nodes by their titles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "clipstore/clip_store.h"

namespace testing_support {

class GroupTreeTest : public ClipListTest {
 protected:
  static std::vector<std::string> Titles(
      const std::vector<std::unique_ptr<classlib::TDBTreeNode>>& nodes) {
    std::vector<std::string> titles;
    for (const auto& node : nodes) titles.push_back(node->Values.at(2));
    return titles;
  }

  static classlib::TDBTreeNode& NodeTitled(ProgramInstance& program, const std::string& title) {
    for (classlib::TDBTreeNode* node : program.main->cxDBTreeListGroups.NodesInTreeOrder()) {
      if (node->Values.at(2) == title) return *node;
    }
    ADD_FAILURE() << "no node " << title;
    throw std::runtime_error("no node");
  }

  static std::int64_t KeyOf(ProgramInstance& program, const std::string& title) {
    return NodeTitled(program, title).Key;
  }

  // Clips 1-2 in "Old", 3 in "New", 4 in "Clipboard" itself.
  std::unique_ptr<ProgramInstance> StartWithGroupedClips() {
    auto program = Start();
    RunFor(*program, 200);
    clipstore::ClipStore* store = program->main->Store();
    for (const ClipRow& row : std::vector<ClipRow>{{store->GroupIdClipboardOld, "a", "a", ""},
                                                   {store->GroupIdClipboardOld, "b", "b", ""},
                                                   {store->GroupIdClipboardNew, "c", "c", ""},
                                                   {store->GroupIdClipboard, "d", "d", ""}}) {
      AddClip(*program, row);
    }
    return program;
  }
};

}  // namespace testing_support
