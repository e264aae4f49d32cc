// "&Visit URL of clip": the clip's source page, which capture keeps in its Description.
#include <algorithm>
#include <cctype>

#include "dbengine/components/table_component.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/clip_list/web_page_address.h"
#include "util/kv_launch.h"
#include "util/kv_text.h"

namespace mainwindow {

bool IsWebPageAddress(const std::string& text) {
  std::string scheme = util::AddressScheme(text);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return (scheme == "http" || scheme == "https") && text.size() > scheme.size() + 3 &&
         text.compare(scheme.size(), 3, "://") == 0;
}

void TMainForm::ItemClipVisitUrl2Click() {
  dbc::TLEDRATable* clips = ClipTable();
  if (clips == nullptr || !clips->Active() || clips->IsEmpty()) return;
  std::string address = clips->FieldByName("Description").AsString();
  KV_Trim(address);
  // The description is whatever the clip row holds: the opener would also run a program file
  // or open a local document, so only a web page address is handed on.
  if (!IsWebPageAddress(address)) return;
  OpenWebAddress(address);
  ShowStatusMessage("Opening web page: " + address);
}

}  // namespace mainwindow
