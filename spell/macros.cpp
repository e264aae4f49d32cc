/*
 * Expands macros in settings text by running small rule tables over it. Names are replaced first,
 * then folders, and the outcome goes to the environment expander if there is one. Both tables go
 * through one routine that applies their rules in order, so a value put in by an early rule can be
 * seen by later ones. The values travel in a MacroValues, filled from the running program and the
 * system unless the caller brings its own.
 */
#include "macros.h"

#include <initializer_list>
#include <optional>

#include "platform/os/environment.h"
#include "platform/os/environment_expansion.h"
#include "platform/os/program.h"
#include "platform/os/user_account.h"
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

// An empty std::function throws when called, so a missing lookup is treated like a folder that
// does not exist: both give the fallback.
std::string FolderOr(const MacroValues& values, int folder_id, const std::string& fallback) {
  std::string folder = values.special_folder ? values.special_folder(folder_id) : std::string();
  return folder.empty() ? fallback : folder;
}

// The account's own name first: USER and LOGNAME are often unset (service managers, cron) or
// stale after a user switch, and the configuration's section is named after the user.
std::string SystemUserName() {
  if (const std::optional<os::UserAccount> account = os::CurrentUserAccount();
      account && !account->name.empty()) {
    return account->name;
  }
  for (const char* name : {"USER", "LOGNAME"}) {
    if (auto value = os::GetEnvironmentVariable(name); value && !value->empty()) return *value;
  }
  // An empty name is a valid result; the %UserName% rule turns it into "default".
  return {};
}

}  // namespace

// Module and program values come from the same path, so %ModuleDir% and %AppDir% expand alike. The
// folder lookup and the environment expander are only stored here and run during expansion.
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
  // An empty macro would be found at position 0 and put the value in front of the text, so it
  // leaves the text unchanged.
  if (macro.empty() || at == std::string::npos) return text;
  std::string result = text;
  result.replace(at, macro.size(), value);
  return result;
}

namespace {

// One macro and how its value is found. Whether a macro is present is decided on the text as
// it was given; unconditional ones are replaced whenever they occur.
struct MacroRule {
  const char* macro;
  bool only_when_present;
  std::string (*value)(const MacroValues& values);
};

std::string ApplyMacroRules(const std::string& text, const MacroValues& values,
                            std::initializer_list<MacroRule> rules) {
  std::string result = text;
  for (const MacroRule& rule : rules) {
    // The test looks at the given text, not at the result so far. If a module name brings in
    // "%UserName%" and the text had none, it stays as it is, while an "%AppName%" brought in the
    // same way is replaced. Skipping a rule also saves its folder lookup.
    if (rule.only_when_present && !Contains(text, rule.macro)) continue;
    result = ReplaceMacro(rule.macro, rule.value(values), result);
  }
  return result;
}

}  // namespace

std::string ExpandNameMacros(const std::string& text, const MacroValues& values) {
  return ApplyMacroRules(
      text, values,
      {{"%ModuleName%", true, [](const MacroValues& v) { return v.module_name; }},
       {"%AppName%", false, [](const MacroValues& v) { return v.app_name; }},
       {"%UserName%", true, [](const MacroValues& v) {
          return v.user_name.empty() ? std::string("default") : v.user_name;
        }}});
}

std::string ExpandFolderMacros(const std::string& text, const MacroValues& values) {
  const std::string result = ApplyMacroRules(
      text, values,
      {{"%ModuleDir%", true, [](const MacroValues& v) { return v.module_dir; }},
       {"%AppDir%", false, [](const MacroValues& v) { return v.app_dir; }},
       {"%AppData%", true, [](const MacroValues& v) { return FolderOr(v, kFolderAppData, v.app_dir); }},
       {"%CommonDocuments%", true,
        [](const MacroValues& v) { return FolderOr(v, kFolderCommonDocuments, ""); }},
       {"%CommonAppData%", true,
        [](const MacroValues& v) { return FolderOr(v, kFolderCommonAppData, v.app_dir); }},
       {"%MyDocuments%", true,
        [](const MacroValues& v) { return FolderOr(v, kFolderMyDocuments, ""); }}});
  // Running last, this also expands variable references that came in with a macro's value.
  return values.expand_environment ? values.expand_environment(result) : result;
}

// With user "ann" and program folder "/opt/app", "%AppDir%/%UserName%.dic" first becomes
// "%AppDir%/ann.dic", then "/opt/app/ann.dic". The folder rules test for their macros in the text
// the name step returns.
std::string ExpandMacros(const std::string& text, const MacroValues& values) {
  return ExpandFolderMacros(ExpandNameMacros(text, values), values);
}

std::string ExpandMacros(const std::string& text) { return ExpandMacros(text, SystemMacroValues()); }

std::string GetModulePath() { return os::ProgramPath(); }

std::string GetSpecialFolder(int folder_id) { return util::ShellFolderPath(folder_id); }

}  // namespace spell
