// The commands of the spelling and configuration dialogs: the component's CommandsVisible and
// CommandsEnabled sets say which controls the dialogs show and which they enable. Bit N of a
// set is the command of ordinal N.
#pragma once

#include <cstdint>

namespace spell {

enum TSpellDialogCommand {
  sdcIgnore = 0,
  sdcIgnoreAll = 1,
  sdcChange = 2,
  sdcChangeAll = 3,
  sdcAdd = 4,
  sdcAutoCorrect = 5,
  sdcUndo = 6,
  sdcHelp = 7,
  sdcCancel = 8,
  sdcOptions = 9,
  sdcCustomDictionary = 10,
  sdcCustomDictionaries = 11,
  sdcConfigOK = 12,
  sdcAddedEdit = 13,
  sdcAutoCorrectEdit = 14,
  sdcExcludedEdit = 15,
  sdcInternalEdit = 16,
  sdcMainDictFolderBrowse = 17,
  sdcResetDefaults = 18,
  sdcConfigCancel = 19,
  sdcConfigLearningLink = 20,
  sdcConfigDownloadLink = 21,
  sdcConfigEditDictionaryButton = 22,
};

using TSpellDialogCommands = std::uint32_t;

constexpr TSpellDialogCommands CommandBit(TSpellDialogCommand command) {
  return TSpellDialogCommands{1} << command;
}

constexpr bool HasCommand(TSpellDialogCommands set, TSpellDialogCommand command) {
  return (set & CommandBit(command)) != 0;
}

// Every command of the set's width.
inline constexpr TSpellDialogCommands kAllSpellDialogCommands =
    (CommandBit(sdcConfigEditDictionaryButton) << 1) - 1;

}  // namespace spell
