#include "tools/ToolMatchStage.h"

#include "core/LogEntry.h"

#include <algorithm>

ToolMatchStage::ToolMatchStage(LogSource* source, int searchColumn, const boost::regex* first,
                               const boost::regex* second, int contextColumn, OpenPairs* out)
    : ToolConsumerStage(source, searchColumn, first, second, contextColumn), open_(out)
{
}

ToolMatchStage::~ToolMatchStage()
{
    wait();
}

void ToolMatchStage::OnFirstMatch(LogEntry&, std::uint32_t number, PairKey&& key)
{
    ++matchCount_;
    open_->emplace(std::move(key), number);
}

void ToolMatchStage::OnSecondMatch(LogEntry&, std::uint32_t, PairKey&& key)
{
    TakeOldest(*open_, key);
}

std::vector<std::uint32_t> SortedOpenEntries(const OpenPairs& open)
{
    std::vector<std::uint32_t> entries;
    entries.reserve(open.size());
    for (const auto& [key, entry] : open)
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end());
    return entries;
}
