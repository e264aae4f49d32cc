// The files a table of the clip database is made of: the table's name with each of these
// behind it (data, index, BLOB); a table without BLOB fields has no BLOB file.
#pragma once

namespace clipstore {

inline constexpr const char* kTableFileExtensions[] = {".dat", ".idx", ".blb"};

}  // namespace clipstore
