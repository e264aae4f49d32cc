// Path macros of the spelling settings ("%AppDir%", "%UserName%" and the like) and their
// expansion. Each macro is replaced at its first occurrence only, matched case-sensitively;
// environment variables ("%TEMP%") are expanded last.
#pragma once

#include <functional>
#include <string>

namespace spell {

// What the macros stand for. The system's values come from SystemMacroValues(); tests give
// their own.
struct MacroValues {
  std::string module_name;  // file name of the module without extension
  std::string module_dir;   // folder of the module, without trailing delimiter
  std::string app_name;     // program file name without extension
  std::string app_dir;      // folder of the program file, without trailing delimiter
  std::string user_name;    // empty: "default" is used
  // A shell folder by its number (26 application data, 35 common application data, 46 common
  // documents, 5 documents), without trailing delimiter; empty when there is none.
  std::function<std::string(int folder_id)> special_folder;
  // Expands "%NAME%" references to environment variables.
  std::function<std::string(const std::string&)> expand_environment;
};

MacroValues SystemMacroValues();

// The first occurrence of macro in text replaced by value.
std::string ReplaceMacro(const std::string& macro, const std::string& value,
                         const std::string& text);

std::string ExpandNameMacros(const std::string& text, const MacroValues& values);
std::string ExpandFolderMacros(const std::string& text, const MacroValues& values);
std::string ExpandMacros(const std::string& text, const MacroValues& values);

// The same with the system's values.
std::string ExpandMacros(const std::string& text);

// The full path of the module that holds the spelling units: the program file here.
std::string GetModulePath();

// The shell folder of a number, without trailing delimiter; empty when unavailable.
std::string GetSpecialFolder(int folder_id);

}  // namespace spell
