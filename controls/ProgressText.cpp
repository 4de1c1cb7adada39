#include "controls/ProgressText.h"

#include "controls/UiText.h"

std::int64_t ProgressPercent(int position, int minimum, int maximum)
{
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    if (span == 0)
        return 0;
    return (static_cast<std::int64_t>(position) - minimum) * 100 / span;
}

std::string FormatProgressText(int position, int minimum, int maximum)
{
    std::string text = std::to_string(ProgressPercent(position, minimum, maximum));
    text += " % of ";
    text += ThousandsText(static_cast<std::int64_t>(maximum) - minimum);
    text += " entries processed.";
    return text;
}
