// The numbered texts of the spelling user interface in its 18 languages. Each language has
// the numbers its table lists, stored in the language's code page; a text a language lacks is
// empty (no fall-back to English), and the callers show empty captions unless the application
// supplies its own.
#pragma once

#include <string>

namespace spell {

enum TSpellLanguageType {
  ltEnglish = 0,
  ltSwedish = 1,
  ltBrPort = 2,
  ltAfrikaans = 3,
  ltGerman = 4,
  ltSpanish = 5,
  ltRussian = 6,
  ltCzech = 7,
  ltDutch = 8,
  ltDanish = 9,
  ltPolish = 10,
  ltNorwegianBok = 11,
  ltFrench = 12,
  ltItalian = 13,
  ltEstonian = 14,
  ltHebrew = 15,
  ltCatalan = 16,
  ltHungarian = 17,
};

inline constexpr int kSpellLanguageCount = 18;

enum TSpellLanguageString {
  lsLiveSpelling = 0,
  lsLiveCorrect = 1,
  lsIgnoreUpcase = 2,
  lsIgnoreNumbers = 3,
  lsHTML = 4,
  lsInternet = 5,
  lsQuoted = 6,
  lsAbbreviations = 7,
  lsPrimaryOnly = 8,
  lsRepeated = 9,
  lsDUalCaps = 10,
  lsConfirmation = 11,
  lsRemoveCustomDict = 12,
  lsIgnoreAllChangeAll = 13,
  lsSpelling = 14,
  lsSpellingOptions = 15,
  lsDictionaries = 16,
  lsIgnoreAllChangeAllTitle = 17,
  lsNewCustomTitle = 18,
  lsDlgNotFound = 19,
  lsDlgRepeatedWord = 20,
  lsDlgReplaceWith = 21,
  lsDlgSuggestions = 22,
  lsDlgUndo = 23,
  lsDlgOptions = 24,
  lsDlgIgnoreAll = 25,
  lsDlgIgnore = 26,
  lsDlgChangeAll = 27,
  lsDlgChange = 28,
  lsDlgAdd = 29,
  lsDlgAutoCorrect = 30,
  lsDlgHelp = 31,
  lsDlgCancel = 32,
  lsDlgResetDefaults = 33,
  lsDlgIgnoreOnce = 34,
  lsDlgUndoEdit = 35,
  lsDlgAddToDictionary = 36,
  lsDlgOptionsLabel = 37,
  lsDlgDictionariesLabel = 38,
  lsDlgName = 39,
  lsDlgFilename = 40,
  lsDlgCustomDictionary = 41,
  lsDlgDictionaries = 42,
  lsDlgBrowseForMain = 43,
  lsDlgBrowseForMainTitle = 44,
  lsDlgCustomDictionaries = 45,
  lsDlgEdit = 46,
  lsDlgDelete = 47,
  lsDlgNew = 48,
  lsDlgOK = 49,
  lsDlgNewCustom = 50,
  lsDlgAddedWords = 51,
  lsDlgAddedWordsExplanation = 52,
  lsDlgIgnoreThisWord = 53,
  lsDlgAutoCorrectPairs = 54,
  lsDlgAutoCorrectPairsExplanation = 55,
  lsDlgReplace = 56,
  lsDlgWith = 57,
  lsDlgExcludedWords = 58,
  lsDlgExcludedWordsExplanation = 59,
  lsDlgExcludeThisWord = 60,
  lsEndMessage = 61,
  lsWordsChecked = 62,
  lsEndSelectionMessage = 63,
  lsMnNoSuggestions = 64,
  lsMnIgnore = 65,
  lsMnIgnoreAll = 66,
  lsMnAdd = 67,
  lsMnChangeAll = 68,
  lsMnAutoCorrect = 69,
  lsMnSpelling = 70,
  lsConfigLanguageOptions = 71,
  lsConfigCustomDictionaryOptions = 72,
  lsConfigGeneralOptions = 73,
  lsConfigIgnoreOptions = 74,
  lsConfigIgnoreUppercase = 75,
  lsConfigIgnoreNumbers = 76,
  lsConfigIgnoreHTML = 77,
  lsConfigIgnoreInternet = 78,
  lsConfigIgnoreAbbreviations = 79,
  lsConfigIgnoreQuoted = 80,
  lsConfigSpellingErrorsEdit = 81,
  lsConfigLanguageSettings = 82,
  lsConfigChooseLanguage = 83,
  lsConfigAdditionalDictionaries = 84,
  lsConfigChooseAdditional = 85,
  lsConfigLearnAboutMaking = 86,
  lsConfigDownloadAdditional = 87,
  lsConfigLanguageDictionary = 88,
  lsConfigCustomDictionary = 89,
  lsConfigMSWordCustomDictionary = 90,
  lsEditCustomDictionaryLabel = 91,
  lsConfigChooseCustomDictionary = 92,
  lsConfigNewCustomDictionary = 93,
  lsConfigModifyCustomDictionaryLabel = 94,
  lsDlgBrowseForMainButton = 95,
  lsConfigSpellingOptions = 96,
};

inline constexpr int kSpellLanguageStringCount = 97;

// The Windows code page the language's texts are stored in.
int SpellLanguageCodePage(TSpellLanguageType language);

// The text of a number in a language; only the number's low seven bits count, and numbers
// above 96 or texts a language lacks give an empty text (there is no fall-back to English).
std::string GetSpellLanguageString(int number, TSpellLanguageType language);

// Whether the language has the texts of the Office-style dialogs (text 86).
bool HasOfficeDialogTexts(TSpellLanguageType language);

}  // namespace spell
