#pragma once
// Date and time texts that both vendor sources show.

#include <cstdint>
#include <string>

// The time less the bias (minutes), as local FILETIME ticks: below zero taken as 0, beyond the
// 64 bits kept at their largest value. Times come from the files and may be anything.
std::uint64_t LocalTicks(std::uint64_t fileTime, std::int32_t biasMinutes);

// The time less the bias (minutes; negative results count as 0) as the system's short date,
// a blank and the system's time: the stamp of the Start and Stop Logging prefixes.
std::string PrefixDateTime(std::uint64_t fileTime, std::int32_t biasMinutes);
