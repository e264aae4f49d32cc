// Texts of query-plan terms and SQL type declarations. A value outside a table gives "".
#pragma once

#include <cstdint>
#include <string>

namespace dbe {

std::string OptimizationLevelName(std::int32_t level);
std::string JoinTypeName(std::int32_t join_type);
std::string SetOperationName(std::int32_t operation);

// The SQL declaration of an engine data type. A string's stored size counts its terminator.
std::string SQLTypeName(std::int32_t data_type, std::int32_t subtype, std::int32_t size,
                        std::int32_t scale);

}  // namespace dbe
