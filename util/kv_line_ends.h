// Line-end conversion between the CR LF of Windows-born text and bare LF, and line counting.
#pragma once

#include <string>

// Every CR LF and every lone CR becomes LF.
void Kvb_ConvertLineEndsToLf(std::string& text);

// A CR goes before every LF that does not already follow one.
void Kvb_ConvertLineEndsToCrLf(std::string& text);

// The number of CR characters plus 1, so an empty text counts one line.
int Kvb_CountLines(const std::string& text);
