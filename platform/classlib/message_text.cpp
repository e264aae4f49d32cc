/*
 * Expands a message pattern in one pass from left to right and throws the result as EDatabaseError
 * on request.
 */
#include "platform/classlib/message_text.h"

#include "platform/classlib/database_error.h"

namespace classlib {

std::string FormatMessageText(std::string_view pattern,
                              std::initializer_list<std::string_view> args) {
  std::string text;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A percent sign at the very end is copied as it stands; this test also keeps pattern[i + 1]
    // in range.
    if (c != '%' || i + 1 >= pattern.size()) {
      text += c;
      continue;
    }
    const char marker = pattern[i + 1];
    if (marker == '%') {
      text += '%';
      ++i;
    } else if (marker == 's' || marker == 'd' || marker == 'u') {
      // With the single text "a", "%s-%d" becomes "a-".
      if (next != args.end()) text += *next++;
      ++i;
    } else {
      text += c;
    }
  }
  return text;
}

void DatabaseError(std::string_view pattern, std::initializer_list<std::string_view> args) {
  throw EDatabaseError(FormatMessageText(pattern, args));
}

}  // namespace classlib
