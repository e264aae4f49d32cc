// Escaping texts for web addresses and for places where blanks and quotes cannot stand.
#pragma once

#include <string>
#include <string_view>

// Every blank becomes "%20", then every double quote "%22".
void Kvb_EscapeSpacesAndQuotes(std::string& text);

// Byte by byte: letters A-Z and a-z, digits and ~ ! * ( ) ' stay; a blank gives "+" with
// plusForBlank and stays a blank without it; "+" gives "%2B"; "=", "&" and "%" stay unless
// strict; every other byte (control and high bytes, "-", "_" and "." included) gives "%" and
// two lower-case hexadecimal digits.
std::string KV_UrlEncode(const std::string& text, bool strict, bool plusForBlank);

// The 8-bit text as one component of a web address's query: its UTF-8 bytes, each but the
// unreserved ones (A-Z a-z 0-9 - . _ ~) as "%" and two upper-case hexadecimal digits, so that
// "&", "#", "+" and "=" stay inside the component.
std::string KV_EscapeUrlQueryComponent(std::string_view text);
