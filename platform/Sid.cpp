/*
 * Checks binary security identifiers and turns them into "S-..." text; the conversion refuses what
 * the check refuses, and the account lookup gives its fixed answer without reading the SID.
 */
#include "platform/Sid.h"

#include <cstdio>

bool IsValidSid(std::span<const std::uint8_t> sid)
{
    if (sid.size() < 8 || sid[0] != 1 || sid[1] > 15)
        return false;
    // With one sub-authority the SID needs 12 bytes, with five it needs 28; extra bytes behind
    // them are accepted.
    return sid.size() >= 8 + 4 * static_cast<std::size_t>(sid[1]);
}

bool ConvertSidToStringSid(std::span<const std::uint8_t> sid, std::string& text)
{
    text.clear();
    if (!IsValidSid(sid))
        return false;
    // Most significant byte first: 0 0 0 0 0 5 gives 5 and the text "S-1-5".
    std::uint64_t authority = 0;
    for (int i = 2; i < 8; ++i)
        authority = (authority << 8) | sid[i];
    char buffer[32];
    if (authority >> 32)
        std::snprintf(buffer, sizeof buffer, "S-%u-0x%012llX", sid[0], static_cast<unsigned long long>(authority));
    else
        std::snprintf(buffer, sizeof buffer, "S-%u-%llu", sid[0], static_cast<unsigned long long>(authority));
    text = buffer;
    for (std::size_t k = 0; k < sid[1]; ++k) {
        // IsValidSid has checked that these four bytes exist; 20 02 00 00 in hexadecimal gives
        // 544.
        const std::uint8_t* p = &sid[8 + 4 * k];
        const std::uint32_t sub = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                  (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "-%u", sub);
        text += buffer;
    }
    return true;
}

bool LookupAccountSid(std::span<const std::uint8_t> sid, std::string& name, std::string& domain, DWORD& error)
{
    name.clear();
    domain.clear();
    error = sid_error::NoneMapped;
    return false;
}
