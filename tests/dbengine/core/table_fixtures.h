// Tables and expected bytes shared by the tests of the table files: the one-field table, the
// clip and group tables' definitions, the settings every test table is created with, and the golden bytes
// of new data and BLOB files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/format/data_file_header.h"
#include "dbengine/core/format/field_descriptor.h"
#include "platform/classlib/field_type.h"

namespace dbe::table_fixtures {

// Local noon of 2026-12-12 as the class library's date-time.
inline constexpr double kNoon20261212 = 46368.5;

// Non-zero bytes by offset; every other byte is zero.
using TGoldenBytes = std::map<std::size_t, std::uint8_t>;

TFieldDescriptor Field(const std::string& name, classlib::TFieldType type, std::uint16_t size,
                       bool required = false);
// Numbers and offsets as the cursor assigns them before creating a table.
void Number(std::vector<TFieldDescriptor>& fields);

// One string field "Name" of 10 characters.
std::vector<TFieldDescriptor> OneFieldTableFields();
std::vector<TFieldDescriptor> ClipTableFields();
std::vector<TFieldDescriptor> GroupTableFields();

// The settings of every test table: locale 0, user version 1.2, not encrypted, description
// "Clips", BLOB blocks of 512 bytes, index pages of 4096 bytes.
void ApplyTestHeaderInfo(TDataFileHeader& file);

// The pure creation sequence of a new data file: fresh header, the test settings, the
// definitions, the header write at kNoon20261212 and the definitions write. Returns the bytes.
std::vector<std::uint8_t> PureDataFileBytes(TDataFileHeader& file,
                                            const std::vector<TFieldDescriptor>& fields,
                                            const TMD5Digest& signature);

// A new one-field table's file written at kNoon20261212.
TGoldenBytes OneFieldTableGoldenBytes(const TMD5Digest& signature);
// Spot checks of a new clip table's header and definitions.
void ExpectClipTableBytes(std::span<const std::uint8_t> bytes);
// A new BLOB file after its forced header write.
TGoldenBytes NewBlobFileGoldenBytes(const TMD5Digest& signature);

void ExpectGoldenBytes(std::span<const std::uint8_t> bytes, const TGoldenBytes& expected);

}  // namespace dbe::table_fixtures
