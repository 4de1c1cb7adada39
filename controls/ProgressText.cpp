/*
 * Turns a position in a range into a percentage and a line of text, and maps the progress of
 * successive pieces of work onto one bar that does not go back.
 */
#include "controls/ProgressText.h"

#include "core/Formatting.h"

#include <algorithm>
#include <sstream>

std::int64_t ProgressPercent(int position, int minimum, int maximum)
{
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    if (span == 0)
        return 0;
    return (static_cast<std::int64_t>(position) - minimum) * 100 / span;
}

std::string FormatProgressText(int position, int minimum, int maximum)
{
    std::ostringstream text;
    text << ProgressPercent(position, minimum, maximum) << " % of ";
    // The count of two 32-bit values needs 33 bits: its sign and its magnitude apart.
    const std::int64_t count = static_cast<std::int64_t>(maximum) - minimum;
    if (count < 0)
        text << '-';
    WriteThousands(static_cast<std::uint32_t>(count < 0 ? -count : count), text);
    text << " entries processed.";
    return text.str();
}

int JoinedProgress::Report(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (from_ < 0)
        from_ = percent;
    const int rest = 100 - from_;
    // A piece joining at 40 whose first report is 20 has 80 left: its report of 60 gives 40 + 60 *
    // 40 / 80 = 70. If it first reports 100, the bar stays at base_.
    const int mapped = rest > 0 ? base_ + (100 - base_) * std::max(0, percent - from_) / rest : base_;
    value_ = std::max(value_, mapped);
    return value_;
}
