#pragma once
// Security identifiers as event records carry them (binary form: revision, count of
// sub-authorities, 48-bit identifier authority big-endian, 32-bit sub-authorities
// little-endian).

#include "platform/WinTypes.h"

#include <cstdint>
#include <span>
#include <string>

namespace sid_error {
// No account is known for the SID (the platform's "none mapped").
inline constexpr DWORD NoneMapped = 2; // ENOENT
} // namespace sid_error

// Revision 1, at most 15 sub-authorities, and the bytes hold them all.
bool IsValidSid(std::span<const std::uint8_t> sid);

// "S-1-5-21-..."; an authority of 2^32 or more as "0x" and 12 upper-case hexadecimal digits.
// False for a malformed SID.
bool ConvertSidToStringSid(std::span<const std::uint8_t> sid, std::string& text);

// The account name and domain of a SID. There is no account database for the SIDs of another
// machine here, so the answer is always false with error = sid_error::NoneMapped.
bool LookupAccountSid(std::span<const std::uint8_t> sid, std::string& name, std::string& domain, DWORD& error);
