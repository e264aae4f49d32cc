// A fixture for the clip store's tests: a configuration folder with an empty "Database"
// folder, a recording host (boxes, reports, exits, options, a settable clock) and helpers
// that make old-layout tables and read rows back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clipstore/clip_schema.h"
#include "clipstore/clip_store.h"
#include "support/temp_dir.h"

namespace clipstore {

class RecordingHost : public ClipStoreHost {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowInformationMessage(const std::string& caption, const std::string& text) override {
    information.push_back(caption + "|" + text);
  }
  void ShowStatusMessageError(const std::string& text, bool show) override {
    errors.push_back(text + (show ? " [shown]" : " [status]"));
  }
  void ExitProcess(int status) override { exits.push_back(status); }
  void ShowBox(const std::string& text, const std::string& caption, BoxIcon) override {
    boxes.push_back(caption + "|" + text);
  }
  bool Confirm(const std::string& text, BoxIcon) override {
    questions.push_back(text);
    return answer_yes;
  }
  std::int64_t OptionNumber(const std::string& name) const override {
    const auto it = numbers.find(name);
    return it == numbers.end() ? 0 : it->second;
  }
  void SetOptionNumber(const std::string& name, std::int64_t value) override {
    numbers[name] = value;
  }
  bool OptionChecked(const std::string& name) const override {
    const auto it = checks.find(name);
    return it != checks.end() && it->second;
  }
  void SetOptionChecked(const std::string& name, bool checked) override { checks[name] = checked; }
  classlib::TDateTime GetNewRecordDateTime() const override { return now; }
  classlib::TDateTime GetCurrentDateTime() const override { return now; }
  void BeginGroupTreeUpdate() override { ++tree_updates; }
  void EndGroupTreeUpdate() override { --tree_updates; }
  void BeginClipGridUpdate() override { ++grid_updates; }
  void EndClipGridUpdate() override { --grid_updates; }
  int SelectedClipCount() const override { return static_cast<int>(selection.size()); }
  void CollectSelectedClipIds(std::deque<std::int32_t>& ids) const override {
    ids.insert(ids.end(), selection.begin(), selection.end());
  }
  void RequestFilterUpdate(int, bool) override { ++filter_updates; }
  std::string ExternalImageRoot() const override { return image_root; }
  void ShowStatusMessage(const std::string& text) override { status.push_back(text); }
  void ShowProgressMessage(const std::string& text) override {
    status.push_back(text);
    progress.push_back(text);
  }
  // The grid summary stands for the status line's normal text.
  void UpdateStatusBar() override { status.push_back("<summary>"); }
  void WriteLogLine(const std::string& text) override { log.push_back(text); }
  bool AskYesNo(const std::string& text, const std::string& caption, BoxIcon) override {
    questions.push_back(caption + "|" + text);
    return answer_yes;
  }
  std::optional<std::string> ChooseBackupFile(const std::string& folder) override {
    dialog_folders.push_back(folder);
    return chosen_backup;
  }
  void UpdateStatisticsText() override { ++statistics_updates; }
  void SetGroupTreeEnabled(bool on) override { tree_enabled = on; }
  bool GroupTreeEnabled() const override { return tree_enabled; }
  void SetClipGridEnabled(bool on) override { grid_enabled = on; }
  classlib::TDateTime LastRunTime(MaintenanceStep step) const override {
    return last_run[static_cast<int>(step)];
  }
  void SetLastRunTime(MaintenanceStep step, classlib::TDateTime when) override {
    last_run[static_cast<int>(step)] = when;
  }
  void Beep() override { ++beeps; }
  void ShowNotImplementedMessage() override { ++not_implemented; }
  void UnregisterHotkeys() override { ++hotkey_releases; }
  void UpdateHotkeys() override { ++hotkey_updates; }
  bool EditGroup(GroupEditValues& values) override {
    shown_group_edits.push_back(values);
    if (!edited_group) return false;
    values = *edited_group;
    return true;
  }
  std::string CurrentClipViewFilter() const override { return clip_view_filter; }
  std::string OptionText(const std::string& name) const override {
    const auto it = texts.find(name);
    return it == texts.end() ? std::string() : it->second;
  }

  std::vector<std::string> messages, information, errors, boxes, questions, status, progress,
      dialog_folders, log;
  std::map<std::string, std::string> texts;
  std::optional<std::string> chosen_backup;
  classlib::TDateTime last_run[4] = {};
  int statistics_updates = 0;
  int beeps = 0;
  int not_implemented = 0;
  int hotkey_releases = 0;
  int hotkey_updates = 0;
  std::vector<GroupEditValues> shown_group_edits;
  // The dialog's answer: the values on OK, nothing for Cancel.
  std::optional<GroupEditValues> edited_group;
  std::string clip_view_filter;
  bool tree_enabled = true;
  bool grid_enabled = true;
  std::vector<int> exits;
  std::map<std::string, std::int64_t> numbers;
  std::map<std::string, bool> checks;
  classlib::TDateTime now{46000.5};
  bool answer_yes = true;
  std::vector<std::int32_t> selection;
  std::string image_root;
  int tree_updates = 0;
  int grid_updates = 0;
  int filter_updates = 0;
};

class ClipStoreTest : public ::testing::Test {
 protected:
  ClipStoreTest();

  // The store over the fixture's folders (made once; Restart makes a fresh one).
  ClipStore& Store();
  void Start() { Store().DatabaseInitialize(config_dir_); }
  // Closes the store and opens a new one on the same folders.
  void Restart();
  std::string DatabaseFolder() const { return config_dir_ + "Database"; }

  // Connects the store's database and creates a table of the fields, holding the rows (field
  // name to text value; an empty text leaves the field NULL).
  void CreateOldTable(const std::string& name, const std::vector<FieldSpec>& fields,
                      const std::vector<std::map<std::string, std::string>>& rows);
  // The fields without the named ones; sizes changed where named.
  static std::vector<FieldSpec> Layout(std::span<const FieldSpec> fields,
                                       const std::vector<std::string>& without,
                                       const std::map<std::string, std::int32_t>& sizes = {});
  struct Clip {
    std::string title{};
    std::int32_t parent = 4;
    bool is_protected = false;
    bool favorite = false;
    classlib::TDateTime modified = 46000;
    std::string file_list{};  // sets FileCount 1 when not empty
    std::string text{};       // ClipText, NULL when empty
  };
  // Appends the clip to the open clip table; its Index.
  std::int32_t AddClip(const Clip& clip);
  // Appends an ordinary group; its Index.
  std::int32_t AddGroup(const std::string& title, std::int32_t parent, bool is_protected = false);
  // A damaged tree: group A under group 1, B under A, then A's parent set to B. A and B.
  std::pair<std::int32_t, std::int32_t> AddGroupCycle();
  // The titles of the clips whose ParentId is the group, in Index order.
  std::vector<std::string> ClipTitlesIn(std::int32_t group);
  // Records the text of every statement LEDRAQueryClips runs from now on.
  void RecordStatements();
  std::vector<std::string> statements_;

  // Every row of the open table as the field's text, in the table's current order.
  static std::vector<std::string> Column(dbc::TLEDRATable& table, const std::string& field);

  testing_support::TempDir folder_;
  std::string config_dir_;
  std::string private_dir_;
  RecordingHost host_;
  std::unique_ptr<ClipStore> store_;
};

}  // namespace clipstore
