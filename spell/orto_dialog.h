// The dialogs an application may supply in place of the spell component's own forms, and the
// two events through which it does: one supplies a form, the other picks a dictionary folder.
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace classlib {
class TForm;
}
namespace desktop {
struct FileDialogRequest;
}

namespace spell {

class TOrtoSpellDialogs;

enum TOrtoDialog {
  adSpellDialog,
  adSpellConfigurationDialog,
  adSpellCustomDictionariesDialog,
  adSpellCustomDictionaryEditDialog,
  // Never asked for by this program.
  adThesaurusDialog,
};

// owner: the form the new dialog belongs to (null: the application's). A handler that stores a
// form in `form` replaces the component's own; left empty, the component makes its own. The
// spelling dialog must be a TSpellDialogForm; a modal form talks to the component only when it
// is one of the component's dialog classes (or derives from one).
using TOrtoDialogCreateEvent =
    std::function<void(TOrtoSpellDialogs& sender, classlib::TForm* owner, TOrtoDialog dialog,
                       std::unique_ptr<classlib::TForm>& form)>;

// browse_info: the folder picker's request as the component filled it in (its title may be
// changed). A handler that sets new_folder chooses it; one that sets canceled ends the request;
// leaving both, the desktop's folder picker runs.
using TBrowseForFolderEvent =
    std::function<void(TOrtoSpellDialogs& sender, classlib::TForm* owner,
                       desktop::FileDialogRequest& browse_info, std::string& new_folder,
                       bool& canceled)>;

}  // namespace spell
