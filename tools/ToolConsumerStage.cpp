#include "tools/ToolConsumerStage.h"

#include "core/LogEntry.h"

ToolConsumerStage::ToolConsumerStage(LogSource* source, int searchColumn, const boost::regex* first,
                                     const boost::regex* second, int contextColumn)
    : source_(source), searchColumn_(searchColumn), first_(first), second_(second), contextColumn_(contextColumn)
{
    if (first_)
        firstFilter_.Build(first_->str(), true);
    if (second_)
        secondFilter_.Build(second_->str(), true);
}

namespace {

bool Search(const boost::regex& re, const bel::impl::RegexPrefilter& filter, const char* text, std::size_t length,
            boost::cmatch& match)
{
    if (length <= 0xFFFFFFFFu && !filter.MayMatch(text, unsigned(length)))
        return false;
    return boost::regex_search(text, text + length, match, re);
}

} // namespace

bool ToolConsumerStage::SearchFirst(const char* text, std::size_t length, boost::cmatch& match) const
{
    return Search(*first_, firstFilter_, text, length, match);
}

bool ToolConsumerStage::SearchSecond(const char* text, std::size_t length, boost::cmatch& match) const
{
    return Search(*second_, secondFilter_, text, length, match);
}

ToolConsumerStage::~ToolConsumerStage()
{
    wait();
}

AgentStatus ToolConsumerStage::Cancel()
{
    output_.Send(nullptr);
    return wait();
}

std::string ToolConsumerStage::ContextText(LogEntry& entry) const
{
    if (contextColumn_ < 0)
        return std::string();
    const char* text = entry.GetColumnText(contextColumn_);
    return text ? std::string(text) : std::string();
}

void ToolConsumerStage::ProcessEntry(LogEntry& entry, std::uint32_t number)
{
    const char* text = entry.GetColumnText(searchColumn_);
    if (!text)
        return;
    const std::size_t length = std::char_traits<char>::length(text);
    if (SearchFirst(text, length, match_))
        OnFirstMatch(entry, number, PairKey{MatchIdentifier(match_), ContextText(entry)});
    else if (SearchSecond(text, length, match_))
        OnSecondMatch(entry, number, PairKey{MatchIdentifier(match_), ContextText(entry)});
}

void ToolConsumerStage::run()
{
    stopwatch_.Start();
    std::shared_ptr<EntryList> batch = input_->Receive();
    while (batch) {
        std::uint32_t number = batch->first;
        for (const std::shared_ptr<LogEntry>& entry : batch->entries) {
            try {
                ProcessEntry(*entry, number);
            } catch (const std::exception&) {
                // The entry is skipped; the run goes on.
            }
            entry->Clear();
            ++number;
        }
        output_.Send(std::move(batch));
        stopwatch_.Pause();
        batch = input_->Receive();
        stopwatch_.Resume();
    }
    stopwatch_.Stop();
    done();
}

std::string MatchIdentifier(const boost::cmatch& match)
{
    if (match.size() < 2 || !match[1].matched)
        return std::string();
    return match[1].str();
}
