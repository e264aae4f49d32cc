// A byte count as a short size text for the user ("512b", "1.50kb", "3.20mb", "1.07gb").
#pragma once

#include <string>

// Steps are powers of 1024. A negative count stands for an overflowed signed 32-bit counter
// and gives ">2gb". With parenthesize the text is wrapped as " (" text ")".
std::string KV_FormatByteSize(double bytes, bool parenthesize);

inline std::string Kvb_FormatByteSize(double bytes, bool parenthesize) {
  return KV_FormatByteSize(bytes, parenthesize);
}
