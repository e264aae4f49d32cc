// The name a folder scan shows for a file: its path relative to the scanned folder, cut at the
// first dot after the folder ("Work/Small" for <folder>/Work/Small.view.preset).
#pragma once

#include <cstdint>
#include <string>

// Mode 0: as above. Mode 1: with a delimiter appended. Mode 2: starting with the scanned
// folder's own last component. With an empty base folder: the last component up to its first
// dot. Requires: path begins with base_folder (other paths give some part of the path).
std::string KV_DisplayNameOfPath(const std::string& path, const std::string& base_folder,
                                 std::int32_t mode);
