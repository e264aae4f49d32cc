#include "macros.h"

#include "platform/os/environment.h"
#include "platform/os/environment_expansion.h"
#include "platform/os/program.h"
#include "util/kv_paths.h"
#include "util/kv_shell_folders.h"

namespace spell {
namespace {

constexpr int kFolderAppData = 26;
constexpr int kFolderCommonDocuments = 46;
constexpr int kFolderCommonAppData = 35;
constexpr int kFolderMyDocuments = 5;

bool Contains(const std::string& text, const char* macro) {
  return text.find(macro) != std::string::npos;
}

std::string FolderOr(const MacroValues& values, int folder_id, const std::string& fallback) {
  std::string folder = values.special_folder ? values.special_folder(folder_id) : std::string();
  return folder.empty() ? fallback : folder;
}

std::string SystemUserName() {
  for (const char* name : {"USER", "LOGNAME"}) {
    if (auto value = os::GetEnvironmentVariable(name); value && !value->empty()) return *value;
  }
  return {};
}

}  // namespace

MacroValues SystemMacroValues() {
  MacroValues values;
  const std::string program = os::ProgramPath();
  values.module_name = Kvb_ExtractFileBaseName(program);
  values.module_dir = KV_ExtractFolder(program);
  values.app_name = values.module_name;
  values.app_dir = values.module_dir;
  values.user_name = SystemUserName();
  values.special_folder = GetSpecialFolder;
  values.expand_environment = os::ExpandEnvironmentStrings;
  return values;
}

std::string ReplaceMacro(const std::string& macro, const std::string& value,
                         const std::string& text) {
  const std::size_t at = text.find(macro);
  if (macro.empty() || at == std::string::npos) return text;
  std::string result = text;
  result.replace(at, macro.size(), value);
  return result;
}

std::string ExpandNameMacros(const std::string& text, const MacroValues& values) {
  std::string result = text;
  if (Contains(text, "%ModuleName%")) result = ReplaceMacro("%ModuleName%", values.module_name, result);
  result = ReplaceMacro("%AppName%", values.app_name, result);
  if (Contains(text, "%UserName%")) {
    result = ReplaceMacro("%UserName%", values.user_name.empty() ? "default" : values.user_name,
                          result);
  }
  return result;
}

std::string ExpandFolderMacros(const std::string& text, const MacroValues& values) {
  std::string result = text;
  if (Contains(text, "%ModuleDir%")) result = ReplaceMacro("%ModuleDir%", values.module_dir, result);
  result = ReplaceMacro("%AppDir%", values.app_dir, result);
  if (Contains(text, "%AppData%")) {
    result = ReplaceMacro("%AppData%", FolderOr(values, kFolderAppData, values.app_dir), result);
  }
  if (Contains(text, "%CommonDocuments%")) {
    result = ReplaceMacro("%CommonDocuments%", FolderOr(values, kFolderCommonDocuments, ""),
                          result);
  }
  if (Contains(text, "%CommonAppData%")) {
    result = ReplaceMacro("%CommonAppData%",
                          FolderOr(values, kFolderCommonAppData, values.app_dir), result);
  }
  if (Contains(text, "%MyDocuments%")) {
    result = ReplaceMacro("%MyDocuments%", FolderOr(values, kFolderMyDocuments, ""), result);
  }
  return values.expand_environment ? values.expand_environment(result) : result;
}

std::string ExpandMacros(const std::string& text, const MacroValues& values) {
  return ExpandFolderMacros(ExpandNameMacros(text, values), values);
}

std::string ExpandMacros(const std::string& text) { return ExpandMacros(text, SystemMacroValues()); }

std::string GetModulePath() { return os::ProgramPath(); }

std::string GetSpecialFolder(int folder_id) { return util::ShellFolderPath(folder_id); }

}  // namespace spell
