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

void ToolMatchStage::ProcessEntry(LogEntry& entry, std::uint32_t number)
{
    const char* text = entry.GetColumnText(searchColumn_);
    if (!text)
        return;
    const std::size_t length = std::char_traits<char>::length(text);
    boost::cmatch& match = match_;
    if (SearchFirst(text, length, match)) {
        ++matchCount_;
        open_->emplace(PairKey{MatchIdentifier(match), ContextText(entry)}, number);
        return;
    }
    if (SearchSecond(text, length, match))
        TakeOldest(*open_, PairKey{MatchIdentifier(match), ContextText(entry)});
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
