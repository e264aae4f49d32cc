// Widening the blanks of one line of text so that it reaches a fixed width.
#pragma once

#include <string>

// Inserts up to `extra` blanks into the gaps of `line` (runs of blanks after its first non-blank
// character; leading blanks are never widened): evenly by rounds first, then after sentence
// punctuation, then spread over the other gaps. False, with the line unchanged, when there is
// nothing to widen or when more than `maxPerGap` blanks would go into each gap.
bool Kvb_JustifyLine(std::string& line, int extra, int maxPerGap);
