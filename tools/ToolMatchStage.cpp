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

void ToolMatchStage::OnFirstMatch(LogEntry&, std::uint32_t number, std::string_view identifier,
                                  std::string_view context)
{
    ++matchCount_;
    open_->Push(identifier, context, number);
}

void ToolMatchStage::OnSecondMatch(LogEntry&, std::uint32_t, std::string_view identifier, std::string_view context)
{
    open_->TakeOldest(identifier, context);
}

std::vector<std::uint32_t> SortedOpenEntries(const OpenPairs& open)
{
    std::vector<std::uint32_t> entries;
    entries.reserve(open.size());
    open.ForEach([&entries](std::uint32_t entry) { entries.push_back(entry); });
    std::sort(entries.begin(), entries.end());
    return entries;
}
