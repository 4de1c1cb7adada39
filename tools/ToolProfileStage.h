#pragma once
// The profiler's consumer agent: pairs every end entry with the oldest open begin entry of the
// same identifier and context and keeps, per identifier, the statistics of the durations.

#include "tools/MedianEstimator.h"
#include "tools/PairQueues.h"
#include "tools/TextHashMap.h"
#include "tools/ToolConsumerStage.h"

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/variance.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>

// Durations are FILETIME ticks of 100 ns.
struct ProfileRecord {
    struct Pair {
        std::uint64_t duration = 0;
        std::uint32_t entry = 0;
    };
    using Estimators =
        boost::accumulators::accumulator_set<double, boost::accumulators::stats<boost::accumulators::tag::variance>>;

    std::uint64_t count = 0;
    std::uint64_t sum = 0;
    std::uint64_t maximum = 0;
    std::uint64_t minimum = std::numeric_limits<std::uint64_t>::max();
    Estimators estimators;
    MedianEstimator<std::uint64_t> median;
    Pair longest;
    Pair shortest{std::numeric_limits<std::uint64_t>::max(), 0};

    // A new record starts its longest and shortest pairs at the end entry of its first pair.
    explicit ProfileRecord(std::uint32_t firstEnd)
    {
        longest.entry = firstEnd;
        shortest.entry = firstEnd;
    }
    void Add(std::uint64_t duration, std::uint32_t endEntry);

    // Whole ticks: the average, the median and the population standard deviation.
    std::uint64_t Average() const;
    std::uint64_t Median() const;
    std::uint64_t StdDev() const;
};

using ProfileTable = std::map<std::string, ProfileRecord>;

// The texts of a record's result row in column order: Identifier, Hit Count, Time (%),
// Longest, Shortest, Average, Median, StdDev. total: the sum over all records.
std::array<std::string, 8> ProfileRowTexts(const std::string& identifier, const ProfileRecord& record,
                                           std::uint64_t total);
std::uint64_t ProfileTotal(const ProfileTable& table);
// Seconds of a duration with 6 decimals and "," in the integer part.
std::string FormatTickSeconds(std::uint64_t ticks);

class ToolProfileStage : public ToolConsumerStage {
public:
    ToolProfileStage(LogSource* source, int searchColumn, const boost::regex* begin, const boost::regex* end,
                     int contextColumn);
    ~ToolProfileStage() override;

    // Moves the table out (after the agent has ended).
    void GetProfileTable(ProfileTable& out)
    {
        // The open keys' tags point into the table.
        open_ = {};
        records_ = {};
        out.swap(table_);
    }

protected:
    void OnFirstMatch(LogEntry& entry, std::uint32_t number, std::string_view identifier,
                      std::string_view context) override;
    void OnSecondMatch(LogEntry& entry, std::uint32_t number, std::string_view identifier,
                       std::string_view context) override;

private:
    // The begin times of the open pairs; each key's tag is its identifier's record once known.
    PairQueues<std::uint64_t, ProfileRecord*> open_;
    ProfileTable table_;
    // The table's records by identifier, found without making a string.
    TextHashMap<ProfileRecord*> records_;
};
