// An engine over a small English main dictionary written into a temporary folder, with its
// configuration in memory, its active custom dictionary and learning dictionary in that folder.
#pragma once

#include <string>

#include "spell/orto_spell_base.h"
#include "spell_test_support.h"
#include "tools/dictionary_compiler/adm_writer.h"

namespace spell::testing {

inline constexpr const char* kSmallDictionary = "Small.adm";

// The defaults and the folder come first: changing the storage reloads the configuration at
// once when it is loaded already (a main window loads it as it starts).
inline void ConfigureSmallEngine(TOrtoSpellBase& spell, const std::string& folder) {
  WriteFileBytes(folder + "/" + kSmallDictionary,
                 adm_build::BuildAdm(
                     {"and", "brown", "dog", "fox", "jumps", "lazy", "over", "quick", "the"}, {}));
  spell.SetConfigDefaultMain({kSmallDictionary});
  spell.SetConfigDefaultCustom({});
  spell.SetSuggestionsLearningDict(folder + "/learning.adl");
  spell.SetConfigDictionaryDir({folder});
  spell.SetConfigStorage(csNone);
  spell.SetConfigID("Ann");
}

}  // namespace spell::testing
