#pragma once
// The unmatched-pairs consumer agent: a first match opens a pair under its key, a second match
// closes the oldest open pair of its key; what stays open is the result.

#include "tools/PairQueues.h"
#include "tools/ToolConsumerStage.h"

#include <cstdint>
#include <vector>

// The entry numbers of the open first matches.
using OpenPairs = PairQueues<std::uint32_t>;

class ToolMatchStage : public ToolConsumerStage {
public:
    ToolMatchStage(LogSource* source, int searchColumn, const boost::regex* first, const boost::regex* second,
                   int contextColumn, OpenPairs* out);
    ~ToolMatchStage() override;

    // First matches seen (after the agent has ended).
    std::uint64_t GetMatchCount() const { return matchCount_; }

protected:
    void OnFirstMatch(LogEntry& entry, std::uint32_t number, std::string_view identifier,
                      std::string_view context) override;
    void OnSecondMatch(LogEntry& entry, std::uint32_t number, std::string_view identifier,
                       std::string_view context) override;

private:
    OpenPairs* open_;
    std::uint64_t matchCount_ = 0;
};

// The entry numbers of the pairs still open, ascending.
std::vector<std::uint32_t> SortedOpenEntries(const OpenPairs& open);
