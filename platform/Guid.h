#pragma once
// GUIDs in the in-memory layout of the original platform: Data1 to Data3 little-endian, then
// the eight bytes of Data4 as they are, so that 16 bytes read from a file compare directly.

#include <array>
#include <cstdint>
#include <string_view>

using GuidBytes = std::array<std::uint8_t, 16>;

// Parses the 36-character text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hexadecimal digits of
// either case, no braces). False, with out all zero, for any other text.
bool ParseGuid(std::string_view text, GuidBytes& out);
