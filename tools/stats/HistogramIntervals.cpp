#include "tools/stats/HistogramIntervals.h"

#include <algorithm>
#include <cstdlib>
#include <string>

int ParseIntervalCount(std::string_view text)
{
    const std::string copy(text);
    // Pasted text may be anything: strtoll saturates, and the lower clamp keeps llabs defined.
    long long value = std::llabs(std::max(std::strtoll(copy.c_str(), nullptr, 10), -999LL));
    return static_cast<int>(std::min(value, 999LL));
}

HistogramPlan PlanHistogram(std::uint64_t firstTime, std::uint64_t lastTime, int requested)
{
    HistogramPlan plan;
    plan.span = lastTime - firstTime;
    std::int64_t n = requested;
    const std::uint64_t atLeastOne = std::max<std::uint64_t>(plan.span, 1);
    if (n > 0 && atLeastOne <= static_cast<std::uint64_t>(n))
        n = static_cast<std::int64_t>(atLeastOne);
    plan.intervals = static_cast<int>(n);
    plan.chronological = firstTime <= lastTime;
    if (plan.chronological && plan.intervals > 0)
        plan.length = plan.span / static_cast<std::uint64_t>(plan.intervals);
    return plan;
}
