// Captions with the Windows accelerator marks: "&&" stands for "&", any other "&" marks the
// next character as the control's key.
#pragma once

#include <string>
#include <string_view>

namespace classlib {

// The caption as plain text, the marks resolved.
std::string StripAccelerators(std::string_view caption);

}  // namespace classlib
