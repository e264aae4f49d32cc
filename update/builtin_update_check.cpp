/*
 * Runs one update check inside the program and reports the result. The descriptor in the scan
 * folder supplies the web page, the installed version and the version file's address; that address
 * is checked through the services' downloader, and the outcome picks silence, a message box or the
 * result dialog. The switches and the title can each end the run before anything is shown.
 */
#include "update/builtin_update_check.h"

#include "platform/desktop/message_box.h"
#include "update/update_descriptor.h"
#include "update/update_switches.h"
#include "update/update_texts.h"
#include "update/version_compare.h"
#include "update/web_version_check.h"
#include "util/kv_launch.h"

namespace {

bool IsSilentTitle(const std::string& title) { return title.empty() || title == "."; }

}  // namespace

void KV_ShowUpdateResultDialog(const update::TUpdateServices& services, const std::string& web_page,
                               const std::string& caption, const std::string& message,
                               const std::string& whats_new) {
  auto open_address = services.open_address;
  // Services that bring no opener get the shell's, so the dialog is never handed an empty
  // callback.
  if (!open_address) open_address = [](const std::string& address) { return Kvb_ShellOpen(address); };
  update::TUpdateResultDialog dialog({web_page, caption, message, whats_new},
                                     std::move(open_address));
  dialog.Initialize();
  services.dialogs.RunModal(dialog);
}

void KV_RunBuiltInUpdateCheck(const update::TUpdateServices& services,
                              const std::string& program_name, const std::string& scan_folder,
                              std::string title, const std::string& parameters) {
  std::string web_page;
  std::string installed;
  std::string version_file_address;
  // The result is not needed: without a descriptor the three texts stay empty, and the empty
  // address skips the web check below.
  KV_ReadUpdateDescriptorInFolder(scan_folder, web_page, installed, version_file_address);
  const auto switches = update::TUpdateSwitches::FromParameterText(parameters);

  // Stays at this value when the web check is skipped, so the message at the end is built as for
  // no newer version.
  int outcome = update::kVersionSame;
  std::string message;
  std::string whats_new_section;
  if (!switches.no_helper_web && !version_file_address.empty()) {
    std::string published;
    std::string raw_whats_new;
    outcome = KV_CheckWebVersion(services.downloader, program_name, version_file_address,
                                 installed, web_page, message, published, raw_whats_new,
                                 whats_new_section);
    if (outcome == update::kVersionSame) {
      if (switches.show_new || switches.nothing_exit || IsSilentTitle(title)) return;
      desktop::ShowMessageBox(update::UpToDateText(program_name, installed), title,
                              desktop::MessageBoxButtons::kOk);
      return;
    }
    // Anything but a newer published version counts as an error here, and this switch hides it.
    if (outcome != update::kVersionNewerPublished && switches.silent_error) return;
    if (IsSilentTitle(title)) title = update::AutomaticUpdateTitle(program_name);
  }
  if (title.empty()) return;
  KV_ShowUpdateResultDialog(
      services, web_page, title,
      update::UpdateResultMessage(message, web_page, outcome == update::kVersionNewerPublished),
      update::UpdateWhatsNewText(whats_new_section, program_name));
}
