#pragma once
// Date and time texts that both vendor sources show.

#include <cstdint>
#include <string>

// The time less the bias (minutes), as local FILETIME ticks: below zero taken as 0, beyond the
// 64 bits kept at their largest value. Times come from the files and may be anything.
inline std::uint64_t LocalTicks(std::uint64_t fileTime, std::int32_t biasMinutes)
{
    const std::int64_t shift = static_cast<std::int64_t>(biasMinutes) * 600000000;
    if (shift >= 0)
        return fileTime >= static_cast<std::uint64_t>(shift) ? fileTime - static_cast<std::uint64_t>(shift) : 0;
    const auto add = static_cast<std::uint64_t>(-shift);
    return fileTime > UINT64_MAX - add ? UINT64_MAX : fileTime + add;
}

// The time less the bias (minutes; negative results count as 0) as the system's short date,
// a blank and the system's time: the stamp of the Start and Stop Logging prefixes.
std::string PrefixDateTime(std::uint64_t fileTime, std::int32_t biasMinutes);
