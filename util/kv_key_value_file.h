// Reading one key of a small "key=value" text file, such as the folder-choice file beside the
// program.
#pragma once

#include <string>

// Lines are read as by a 2023-byte line buffer (a longer line counts as several lines of at most
// 2022 bytes); trailing bytes 1..32 are cut; lines shorter than 3 bytes and lines that begin with
// "//" are skipped. A line splits at its first '=' outside double quotes; a line without one is a
// key with an empty value. Keys compare exactly; the first match wins. value is emptied first; true
// when the key was found. A file that cannot be opened has no keys.
bool KV_ReadKeyValueFromFile(const std::string& fileName, const std::string& key,
                             std::string& value);
