#include "tools/ToolConsumerStage.h"

#include "core/LogEntry.h"

ToolConsumerStage::ToolConsumerStage(LogSource* source, int searchColumn, const boost::regex* first,
                                     const boost::regex* second, int contextColumn)
    : source_(source), searchColumn_(searchColumn), first_(first), second_(second), contextColumn_(contextColumn)
{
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
