// Cutting a text into lines of a fixed width, for re-flowing clip text.
#pragma once

#include <string>

// Cuts the next line off the front of `text`, which keeps the rest. A text of at most `width`
// characters is one whole line. With `wordWrap` the line breaks at white space, else after
// punctuation, else hard after `width` characters; blanks around the break are dropped. With
// `continuationBlank` a non-empty rest starts with one blank. With `justify` (word wrap only) the
// line is widened to one character more than the width.
// A width below 1 counts as 1, so every call takes at least one character off a non-empty text.
std::string Kvb_TakeWrappedLine(std::string& text, int width, bool justify,
                                bool continuationBlank, bool wordWrap);
