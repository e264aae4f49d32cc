// An engine over a small English main dictionary written into a temporary folder, with its
// configuration in memory, its active custom dictionary and learning dictionary in that folder.
#pragma once

#include <string>

#include "spell/orto_spell_base.h"
#include "spell_test_support.h"
#include "tools/dictionary_compiler/adm_writer.h"

namespace spell::testing {

inline constexpr const char* kSmallDictionary = "Small.adm";

inline void ConfigureSmallEngine(TOrtoSpellBase& spell, const std::string& folder) {
  WriteFileBytes(folder + "/" + kSmallDictionary,
                 adm_build::BuildAdm(
                     {"and", "brown", "dog", "fox", "jumps", "lazy", "over", "quick", "the"}, {}));
  spell.SetConfigStorage(csNone);
  spell.SetConfigID("Ann");
  spell.SetConfigDefaultMain({kSmallDictionary});
  spell.SetConfigDefaultCustom({});
  spell.SetSuggestionsLearningDict(folder + "/learning.adl");
  spell.SetConfigDictionaryDir({folder});
}

}  // namespace spell::testing
