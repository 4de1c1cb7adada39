#include "tools/stats/HistogramIntervals.h"

#include "core/Formatting.h"
#include "core/LogEntryPtr.h"
#include "core/LogSource.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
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

HistogramBuild BuildSourceHistogram(LogSource& source, unsigned firstEntry, unsigned lastEntry, int requested,
                                    const std::vector<std::uint32_t>* entries)
{
    HistogramBuild build;
    // One entry serves every read of the build.
    LogEntryPtr entry(&source);
    auto timeOf = [&](unsigned number) -> std::uint64_t {
        ++build.reads;
        if (!entry || !source.ReadEntry(number, entry.get(), -1))
            return 0;
        return entry->GetTime();
    };
    build.firstTime = timeOf(firstEntry);
    build.lastTime = timeOf(lastEntry);
    build.plan = PlanHistogram(build.firstTime, build.lastTime, requested);
    if (entries) {
        const std::uint32_t* numbers = entries->data();
        build.intervals = BuildHistogram(build.plan, build.firstTime, entries->size(),
                                         [&](std::size_t i) { return timeOf(numbers[i]); });
    } else {
        build.intervals = BuildHistogram(build.plan, build.firstTime, source.GetEntryCount(),
                                         [&](std::size_t i) { return timeOf(unsigned(i)); });
    }
    return build;
}

std::string HistogramDateTime(std::uint64_t ticks, bool milliseconds)
{
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(U64ToFileTime(ticks), st))
        return std::string();
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(st.wYear), unsigned(st.wMonth),
                          unsigned(st.wDay), unsigned(st.wHour), unsigned(st.wMinute), unsigned(st.wSecond));
    if (milliseconds)
        std::snprintf(text + n, sizeof text - std::size_t(n), ".%03u", unsigned(st.wMilliseconds));
    return text;
}

std::string HistogramAxisCaption(std::uint64_t firstTime, std::uint64_t lastTime)
{
    return "Begin:  " + HistogramDateTime(firstTime, false) + "          End:  " + HistogramDateTime(lastTime, false);
}

std::string HistogramTip(int number, const HistogramInterval& interval)
{
    std::ostringstream os;
    os << "Interval:  " << number << "\nFrequency:  " << interval.count
       << "\nBegin:  " << HistogramDateTime(interval.start, true)
       << "\nEnd:  " << HistogramDateTime(interval.stop, true) << "\nDuration:  ";
    WriteDurationShort(interval.stop - interval.start, os);
    return os.str();
}

std::string HistogramSpanText(const HistogramPlan& plan)
{
    std::ostringstream os;
    os << "Duration: ";
    WriteDurationShort(plan.length, os);
    os << "        Total Duration: ";
    WriteDurationShort(plan.span, os);
    return os.str();
}

void WriteHistogramCsv(std::ostream& out, const std::vector<HistogramCsvRow>& rows)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << "Interval,Start Time,Frequency,\r\n";
    for (const HistogramCsvRow& row : rows)
        os << row.label << ',' << HistogramDateTime(row.start, true) << ',' << row.value << "\r\n";
    out << os.str();
}
