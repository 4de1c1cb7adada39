#pragma once
// What the consumer agents of the batch tools share: they receive batches from the load agent
// until its end marker, work on every entry in order, clear it, and send the batch back for
// refilling. Cancel puts the stop marker where the load agent takes batches back.

#include "filters/Stopwatch.h"
#include "platform/Agent.h"
#include "tools/PairKey.h"
#include "tools/ToolLoadStage.h"

#include "filterlang/RegexPrefilter.h"

#include <boost/regex.hpp>

#include <cstdint>

class LogEntry;
class LogSource;

class ToolConsumerStage : public Agent {
public:
    ToolConsumerStage(LogSource* source, int searchColumn, const boost::regex* first, const boost::regex* second,
                      int contextColumn);
    // Derived stages wait for the agent in their own destructors.
    ~ToolConsumerStage() override;

    // The load agent's buffer.
    void SetInput(ToolBuffer* buffer) { input_ = buffer; }
    ToolBuffer* GetBuffer() { return &output_; }
    // Sends the stop marker and waits, without time limit, until this agent has finished.
    AgentStatus Cancel();
    double GetRunTime() const { return stopwatch_.GetRunSeconds(); }
    double GetPausedTime() const { return stopwatch_.GetPausedSeconds(); }

protected:
    void run() override;
    // The work on one entry; an exception skips the rest of that entry's work. The pair tools'
    // own: a first match opens, otherwise a second match closes, each under its key.
    virtual void ProcessEntry(LogEntry& entry, std::uint32_t number);
    virtual void OnFirstMatch(LogEntry& entry, std::uint32_t number, PairKey&& key) {}
    virtual void OnSecondMatch(LogEntry& entry, std::uint32_t number, PairKey&& key) {}
    // The context column's text, or the empty text without a context column.
    std::string ContextText(LogEntry& entry) const;
    // Searches the first or the second expression in the text; texts without the literals
    // every match needs are rejected before the expression runs (the same answer, sooner).
    bool SearchFirst(const char* text, std::size_t length, boost::cmatch& match) const;
    bool SearchSecond(const char* text, std::size_t length, boost::cmatch& match) const;

    LogSource* source_;
    int searchColumn_;
    const boost::regex* first_;
    const boost::regex* second_;
    int contextColumn_;

private:
    // Kept between entries so that a search allocates nothing.
    boost::cmatch match_;
    bel::impl::RegexPrefilter firstFilter_;
    bel::impl::RegexPrefilter secondFilter_;
    ToolBuffer* input_ = nullptr;
    ToolBuffer output_;
    Stopwatch stopwatch_;
};

// Group 1 of a match, or the empty text when the expression has none or it took no part.
std::string MatchIdentifier(const boost::cmatch& match);
