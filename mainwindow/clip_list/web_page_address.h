// Whether a stored text is a web page address the clip menu may hand to the browser.
#pragma once

#include <string>

namespace mainwindow {

// True for "http://..." and "https://..." (scheme in any letter case) and nothing else.
bool IsWebPageAddress(const std::string& text);

}  // namespace mainwindow
