#include "tools/ToolProfileStage.h"

#include "core/Formatting.h"
#include "core/LogEntry.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace acc = boost::accumulators;

void ProfileRecord::Add(std::uint64_t duration, std::uint32_t endEntry)
{
    ++count;
    sum += duration;
    maximum = std::max(maximum, duration);
    minimum = std::min(minimum, duration);
    estimators(double(duration));
    median.Add(duration);
    // Equal durations keep the earlier pair.
    if (duration > longest.duration)
        longest = {duration, endEntry};
    if (duration < shortest.duration)
        shortest = {duration, endEntry};
}

std::uint64_t ProfileRecord::Average() const
{
    return count ? std::uint64_t(double(sum) / double(count)) : 0;
}

std::uint64_t ProfileRecord::Median() const
{
    return median.WholeValue();
}

std::uint64_t ProfileRecord::StdDev() const
{
    const double variance = acc::variance(estimators);
    return variance > 0 ? std::uint64_t(std::sqrt(variance)) : 0;
}

std::string FormatTickSeconds(std::uint64_t ticks)
{
    std::ostringstream out;
    WriteRealThousands(double(ticks) * 0.0000001, out, 6);
    return out.str();
}

std::uint64_t ProfileTotal(const ProfileTable& table)
{
    std::uint64_t total = 0;
    for (const auto& [identifier, record] : table)
        total += record.sum;
    return total;
}

std::array<std::string, 8> ProfileRowTexts(const std::string& identifier, const ProfileRecord& record,
                                           std::uint64_t total)
{
    std::array<std::string, 8> texts;
    texts[0] = identifier;
    texts[1] = Thousands(record.count);
    // A zero total (every pair took no time) shows 0.00 rather than an undefined quotient.
    char percent[64];
    std::snprintf(percent, sizeof percent, "%.2f", total ? double(record.sum) * 100.0 / double(total) : 0.0);
    texts[2] = percent;
    texts[3] = FormatTickSeconds(record.maximum);
    texts[4] = FormatTickSeconds(record.minimum);
    texts[5] = FormatTickSeconds(record.Average());
    texts[6] = FormatTickSeconds(record.Median());
    texts[7] = FormatTickSeconds(record.StdDev());
    return texts;
}

ToolProfileStage::ToolProfileStage(LogSource* source, int searchColumn, const boost::regex* begin,
                                   const boost::regex* end, int contextColumn)
    : ToolConsumerStage(source, searchColumn, begin, end, contextColumn)
{
}

ToolProfileStage::~ToolProfileStage()
{
    wait();
}

void ToolProfileStage::OnFirstMatch(LogEntry& entry, std::uint32_t, std::string_view identifier,
                                    std::string_view context)
{
    open_.Push(identifier, context, entry.GetTime());
}

void ToolProfileStage::OnSecondMatch(LogEntry& entry, std::uint32_t number, std::string_view identifier,
                                     std::string_view context)
{
    std::uint64_t begin = 0;
    ProfileRecord** known = nullptr;
    if (!open_.TakeOldest(identifier, context, &begin, &known))
        return;
    const std::uint64_t time = entry.GetTime();
    // An end earlier than its begin closes the pair but is not counted.
    if (time < begin)
        return;
    ProfileRecord*& record = *known;
    if (!record) {
        bool added = false;
        ProfileRecord*& found = records_.Value(records_.Get(identifier, added));
        if (added)
            found = &table_.emplace(std::string(identifier), ProfileRecord(number)).first->second;
        record = found;
    }
    record->Add(time - begin, number);
}
