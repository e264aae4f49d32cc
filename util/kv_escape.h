// Escaping texts for web addresses and for places where blanks and quotes cannot stand.
#pragma once

#include <string>

// Every blank becomes "%20", then every double quote "%22".
void Kvb_EscapeSpacesAndQuotes(std::string& text);

// Byte by byte: letters A-Z and a-z, digits and ~ ! * ( ) ' stay; a blank gives "+" with
// plusForBlank and stays a blank without it; "+" gives "%2B"; "=", "&" and "%" stay unless
// strict; every other byte (control and high bytes, "-", "_" and "." included) gives "%" and
// two lower-case hexadecimal digits.
std::string KV_UrlEncode(const std::string& text, bool strict, bool plusForBlank);
