// Character classes of one Windows-1252 byte as the C library's default locale sees them:
// only ASCII bytes belong to a class.
#pragma once

bool Kvb_IsAlphaChar(char c);  // A-Z, a-z
bool Kvb_IsSpaceChar(char c);  // blank, tab, LF, VT, FF, CR

// ASCII punctuation other than the apostrophe and the hyphen, which belong inside words.
bool Kvb_IsPunctuationChar(char c);
