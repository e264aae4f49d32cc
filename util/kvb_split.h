// Splitting and unquoting in the class library's manner. "Trimmed" here is the class library's
// trim (every code of 32 or less at both ends); every function returns false only for an empty
// text, with the out piece emptied.
#pragma once

#include <string>

// At the first occurrence of the whole separator: head := before it, text := after it. Not
// found (or an empty separator): head := text, text := empty. trim applies to both pieces.
bool Kvb_SplitAtFirst(std::string& text, std::string& head, const std::string& separator,
                      bool trim);

// At the last position of any character of separator: tail := from that position plus the
// separator's length, text := before it. None: tail := text, text := empty. Callers pass one
// character.
bool Kvb_SplitAtLast(std::string& text, std::string& tail, const std::string& separator,
                     bool trim);

// At the last separator[0] outside double quotes: tail := the trimmed part after it, text :=
// the trimmed part up to and including it. None: tail := text (trimmed with trimWhenNone),
// text := empty.
bool Kvb_SplitAtLastUnquoted(std::string& text, std::string& tail, const std::string& separator,
                             bool trimWhenNone);

// The trimmed text without its enclosing double quotes when it is longer than 2 characters and
// no other quote stands between them; otherwise the trimmed text.
std::string Kvb_Unquote(const std::string& text);
