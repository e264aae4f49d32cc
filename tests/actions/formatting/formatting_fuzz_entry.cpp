/*
 * Turns one byte string into input for several formatting functions in turn and returns false at
 * the first broken invariant. The first byte supplies the option bits; the rest is the text, used
 * whole or cut into two halves. Empty input passes at once, as it has no option byte.
 */
#include "formatting_fuzz_entry.h"

#include <string>

#include "actions/command_line_arguments.h"
#include "actions/formatting/format_lines.h"
#include "actions/formatting/formatting_form.h"
#include "actions/formatting/hard_wrap.h"
#include "actions/formatting/line_stripping.h"
#include "actions/formatting/perl_reg_ex.h"
#include "actions/formatting/tool_arguments.h"

namespace formatting_test {

bool FuzzFormattingOnce(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return true;
  // The low three bits serve twice, as regex options and as the wrap width.
  const std::uint8_t control = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // A quoted argument splits back into exactly itself: outside text stays one argument.
  if (text.find('\0') == std::string::npos) {
    const auto split = actions::SplitCommandLine(formatting::QuoteWindowsArgument(text));
    if (split.size() != 1 || split[0] != text) return false;
  }

  const formatting::ToolDirective directive = formatting::TFormattingForm::ProcessToolOutputDirectives(text);
  if (directive.cancelled && !directive.success) return false;
  if (!directive.success && directive.error.empty()) return false;

  // The first half a pattern, the rest its subject: a result or the error, never a crash.
  const std::size_t half = text.size() / 2;
  formatting::TPerlRegEx regex;
  regex.Options = {(control & 1) != 0, (control & 2) != 0, (control & 4) != 0, (control & 8) != 0};
  regex.RegEx = text.substr(0, half);
  regex.Replacement = "[\\0\\1\\12]";
  regex.Subject = text.substr(half);
  try {
    // With no match the subject must come back untouched; a bad pattern may throw instead, which
    // also passes.
    if (!regex.ReplaceAll() && regex.Subject != text.substr(half)) return false;
  } catch (const formatting::ERegExError&) {
  }

  formatting::LineStripping strip;
  strip.leading_items = formatting::ParseStripItems(text.substr(0, half));
  strip.trim_whitespace = (control & 16) != 0;
  for (const std::string& line : formatting::SplitFormatLines(text)) {
    if (formatting::StripLine(line, strip).size() > line.size()) return false;
  }
  // The remainder gives widths 0 to 7, so wrapping at width 0 is exercised too.
  const std::string wrapped = formatting::HardWrapText(text, formatting::HardWrap{control % 8, (control & 32) != 0,
                                                                                 (control & 64) != 0,
                                                                                 (control & 128) != 0});
  // A loose bound that catches runaway output; the added 64 leaves room when the text is empty.
  return wrapped.size() <= 64 * text.size() + 64;
}

}  // namespace formatting_test
