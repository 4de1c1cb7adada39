#pragma once
// The line of the progress dialog: percentage and number of entries.

#include <cstdint>
#include <string>

// (position - minimum) * 100 / (maximum - minimum), integer division, without overflow for any
// 32-bit values; an empty range (maximum equal to minimum) is 0 percent.
std::int64_t ProgressPercent(int position, int minimum, int maximum);

// "45 % of 1,234,567 entries processed."
std::string FormatProgressText(int position, int minimum, int maximum);
