#pragma once
// Number texts of the tools' messages and lists.

#include <cstdint>
#include <string>

// Decimal with "," between groups of three digits, for counts beyond 32 bits too.
std::string Thousands(std::uint64_t value);
