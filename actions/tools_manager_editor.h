// The user tools editors: "Tool Options" (TToolsManagerEditor_Form), the list of tools with Add,
// Edit, Delete and reordering, and TToolsManagerEditor, the component that holds the dialogs'
// settings (macros, help) and runs them over a TToolsManager. Tools that came from another file
// can be neither edited nor deleted. Each dialog is made for one modal show. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/tool_properties_form.h"
#include "actions/tools_manager.h"
#include "platform/classlib/button.h"
#include "platform/classlib/component.h"
#include "platform/classlib/form.h"
#include "platform/classlib/list_view.h"
#include "platform/desktop/file_dialog.h"

namespace actions {

enum class THelpType { htKeyword, htContext };

struct THelpSettings {
  THelpType type = THelpType::htContext;
  std::string keyword;
  std::int32_t context = 0;
  // Whether the Help button has anything to show.
  bool HasHelp() const {
    return type == THelpType::htKeyword ? !keyword.empty() : context != 0;
  }
};

// One tool as the editor lists it.
struct TToolRow {
  std::string caption;
  std::string program_file;
  std::string working_dir;
  std::string parameters;
  std::string icon_file;
  std::string source_file;
};

class TToolsManagerEditor_Form : public classlib::TForm {
 public:
  explicit TToolsManagerEditor_Form(classlib::TViewFactory* views,
                                    classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TLabel Label1{"Label1"};
  // One row per tool, without a header: the title shows, the program, working folder,
  // parameters, icon file and source file are its sub-items. The rows behind it are Rows().
  classlib::TListView ListView1{"ListView1", {{"", 170}}};
  classlib::TButton UpBtn{"UpBtn"};
  classlib::TButton DownBtn{"DownBtn"};
  classlib::TButton Button1{"Button1"};
  classlib::TButton Button2{"Button2"};
  classlib::TButton Button3{"Button3"};
  classlib::TButton ButtonOK{"ButtonOK"};
  classlib::TButton ButtonCancel{"ButtonCancel"};
  classlib::TButton ButtonHelp{"ButtonHelp"};

  THelpSettings Help;
  THelpSettings HelpProperties;  // for "Tool Properties"
  std::vector<std::string> Macros;
  bool ShowIcons = true;
  // Handed to each "Tool Properties" dialog.
  desktop::FileDialogs* Dialogs = nullptr;

  void SetRows(std::vector<TToolRow> rows);
  const std::vector<TToolRow>& Rows() const { return rows_; }
  // Selects a row (-1: none) as the user's click does.
  void SelectRow(int row);

  void CheckEnabled();
  // The row's icon: the program's when it names an existing file or folder; -1 otherwise.
  std::int32_t ListView1GetImageIndex(int row) const;
  void Button1Click() { AddEditItem(false); }
  void Button2Click() { AddEditItem(true); }
  void Button3Click();
  void UpBtnClick();
  void DownBtnClick();
  void AddEditItem(bool edit);

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  void ShowRows();
  void MoveSelected(int to);

  classlib::TComponents components_;
  std::vector<TToolRow> rows_;
  TSystemImageList images_;
};

class TToolsManagerEditor : public classlib::TComponent {
 public:
  using TComponent::TComponent;

  // Each line is a caption, "|" and a description.
  std::vector<std::string> Macros;
  THelpSettings Help;
  THelpSettings Help_2;  // "Tool Properties"
  // Not owned; dropped when that component goes.
  TToolsManager* ToolsManager() const { return tools_manager_; }
  void SetToolsManager(TToolsManager* manager);
  // Where the dialogs show (none: headless, cancelled), and the file dialogs they offer.
  classlib::TViewFactory* Views = nullptr;
  desktop::FileDialogs* Dialogs = nullptr;
  // The loop the dialogs run on (null: the program's main loop); it must outlive the editor.
  classlib::MessageLoop* Loop = nullptr;

  // Shows "Tool Options" over the manager's list; true when the user closed it with OK and
  // the list was written back (the file keeps it at the next settings save).
  bool Edit();

 protected:
  void Notification(classlib::TComponent* component, classlib::TOperation operation) override;

 private:
  TToolsManager* tools_manager_ = nullptr;
};

}  // namespace actions
