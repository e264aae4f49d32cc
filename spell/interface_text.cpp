/*
 * Re-encodes interface text in two steps: iconv turns the source bytes into UTF-8, then the
 * platform's code page helper turns that UTF-8 into the program's text. The converter is opened
 * and closed within one call, so calls share no state.
 */
#include "interface_text.h"

#include <iconv.h>

#include <memory>

#include "platform/os/code_page.h"

namespace spell {
namespace {

constexpr int kProgramCodePage = 1252;

struct IconvCloser {
  void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};

// UTF-8 of the text, one byte at a time so that an undefined byte costs only itself.
std::string ToUtf8(iconv_t converter, std::string_view text) {
  std::string utf8;
  for (char byte : text) {
    char out[8];
    char* in_ptr = &byte;
    std::size_t in_left = 1;
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      utf8 += '?';
      // The call without buffers puts the converter back into its initial state, so a failed byte
      // cannot affect the next one.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    utf8.append(out, sizeof out - out_left);
  }
  return utf8;
}

}  // namespace

std::string InterfaceTextToAnsi(int code_page, std::string_view text) {
  if (code_page == kProgramCodePage || text.empty()) return std::string(text);
  const std::string name = "CP" + std::to_string(code_page);
  iconv_t raw = iconv_open("UTF-8", name.c_str());
  // When iconv does not know the code page, the bytes come back unconverted.
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  const std::unique_ptr<void, IconvCloser> converter(raw);
  return os::Utf8ToCp1252Lossless(ToUtf8(raw, text));
}

}  // namespace spell
