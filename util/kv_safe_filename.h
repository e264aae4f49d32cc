// Turning any text, such as a window title or a clip's first line, into one file name.
// A result made of dots alone ("." or "..") would name a folder, so its dots become '_'.
#pragma once

#include <string>

// Codes 0..13, the double quote and < > = ? * | ; [ ] ^ become '_' (a blank too with
// blankToUnderscore); '\' and '/' become separatorReplacement.
std::string KV_SafeFilename(std::string text, bool blankToUnderscore, char separatorReplacement);

// Codes 0..13, the double quote, '\' and * . / : < > ? | become '_' (a blank too with
// blankToUnderscore); the result is trimmed as the class library trims.
std::string Kvb_SafeFilename(const std::string& text, bool blankToUnderscore);

// As Kvb_SafeFilename but the dot stays and '/' and '\' become '-': codes 0..13, the double
// quote and * : < > ? | become '_' (a blank too with blankToUnderscore).
std::string Kvb_SafeFilenameKeepDots(const std::string& text, bool blankToUnderscore);
