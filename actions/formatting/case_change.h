// The pipeline's case change over ASCII letters: UPPERCASE, lowercase, Sentence case, Title
// Case and iNVERT cASE, in one pass.
#pragma once

#include <string>

namespace formatting {

enum class CaseMode { kUpper, kLower, kSentence, kTitle, kInvert };

// Only A..Z and a..z change. White space and punctuation other than the apostrophe and the
// hyphen start a word; a full stop (and, with newline_sentences, CR or LF) starts a sentence.
std::string ChangeCase(const std::string& text, CaseMode mode, bool newline_sentences);

}  // namespace formatting
