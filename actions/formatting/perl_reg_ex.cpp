#include "actions/formatting/perl_reg_ex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace formatting {
namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "regular expression error";
  return std::string(reinterpret_cast<const char*>(buffer));
}

std::unique_ptr<pcre2_code, CodeFree> Compile(const std::string& pattern, const RegExOptions& options) {
  std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
  if (!context) throw ERegExError("out of memory");
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
  std::uint32_t flags = 0;
  if (options.caseless) flags |= PCRE2_CASELESS;
  if (options.multi_line) flags |= PCRE2_MULTILINE;
  if (options.single_line) flags |= PCRE2_DOTALL;
  if (options.extended) flags |= PCRE2_EXTENDED;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   flags, &error, &offset, context.get());
  if (code == nullptr) throw ERegExError(ErrorText(error) + " at offset " + std::to_string(offset));
  // Compiled to machine code where the platform allows; the match limit holds there too, and
  // its own stack limit stands in for the depth limit. Without it the interpreter runs.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return std::unique_ptr<pcre2_code, CodeFree>(code);
}

// The replacement for one match: \0 the whole match, \1 to \99 a group (two digits only when
// that group exists); any other backslash stays as it is.
void AppendReplacement(std::string& out, const std::string& replacement, const std::string& subject,
                       const PCRE2_SIZE* ovector, std::uint32_t pairs) {
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    const bool digit_next = i + 1 < replacement.size() && replacement[i + 1] >= '0' && replacement[i + 1] <= '9';
    if (c != '\\' || !digit_next) {
      out += c;
      continue;
    }
    std::uint32_t group = static_cast<std::uint32_t>(replacement[i + 1] - '0');
    std::size_t used = 1;
    if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
      const std::uint32_t two = group * 10 + static_cast<std::uint32_t>(replacement[i + 2] - '0');
      if (two < pairs) {
        group = two;
        used = 2;
      }
    }
    i += used;
    if (group >= pairs || ovector[2 * group] == PCRE2_UNSET) continue;
    out.append(subject, ovector[2 * group], ovector[2 * group + 1] - ovector[2 * group]);
  }
}

}  // namespace

bool TPerlRegEx::ReplaceAll() {
  const auto code = Compile(RegEx, Options);
  std::unique_ptr<pcre2_match_context, MatchContextFree> context(pcre2_match_context_create(nullptr));
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!context || !data) throw ERegExError("out of memory");
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);

  const auto* subject = reinterpret_cast<PCRE2_SPTR>(Subject.data());
  const PCRE2_SIZE length = Subject.size();
  std::string out;
  PCRE2_SIZE copied = 0;
  PCRE2_SIZE start = 0;
  std::uint32_t flags = 0;
  bool any = false;
  while (start <= length) {
    const int rc = pcre2_match(code.get(), subject, length, start, flags, data.get(), context.get());
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (flags == 0) break;
      // An empty match was here: step over one character (a CR LF pair as one) and go on.
      flags = 0;
      if (start >= length) break;
      start += (Subject[start] == '\r' && start + 1 < length && Subject[start + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (rc < 0) throw ERegExError(ErrorText(rc));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    if (ovector[1] < ovector[0]) throw ERegExError("\\K in a lookahead is not supported");
    if (!any) out.reserve(length);
    any = true;
    out.append(Subject, copied, ovector[0] - copied);
    AppendReplacement(out, Replacement, Subject, ovector, pcre2_get_ovector_count(data.get()));
    copied = ovector[1];
    start = ovector[1];
    // After an empty match, the next one must not be empty at the same place.
    flags = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
  if (!any) return false;
  out.append(Subject, copied, std::string::npos);
  Subject.swap(out);
  return true;
}

}  // namespace formatting
