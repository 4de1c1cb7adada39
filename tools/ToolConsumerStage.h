#pragma once
// What the consumer agents of the batch tools share: they receive batches from the load agent
// until its end marker, work on every entry in order, clear it, and send the batch back for
// refilling. Cancel puts the stop marker where the load agent takes batches back.

#include "filterlang/SimplePattern.h"
#include "filters/Stopwatch.h"
#include "platform/Agent.h"
#include "tools/ToolLoadStage.h"

#include "filterlang/RegexPrefilter.h"

#include <boost/regex.hpp>

#include <cstdint>
#include <functional>
#include <string_view>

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
    // Sends the stop marker, calls ordered (when given), and waits, without time limit, until
    // this agent has finished.
    AgentStatus Cancel(const std::function<void()>& ordered = {});
    double GetRunTime() const { return stopwatch_.GetRunSeconds(); }
    double GetPausedTime() const { return stopwatch_.GetPausedSeconds(); }

protected:
    void run() override;
    // The work on one entry; an exception skips the rest of that entry's work. The pair tools'
    // own: a first match opens, otherwise a second match closes, each under its key.
    virtual void ProcessEntry(LogEntry& entry, std::uint32_t number);
    // The key of a match: its identifier (group 1) and the context column's text, both valid
    // until the entry is cleared.
    virtual void OnFirstMatch(LogEntry& entry, std::uint32_t number, std::string_view identifier,
                              std::string_view context)
    {
    }
    virtual void OnSecondMatch(LogEntry& entry, std::uint32_t number, std::string_view identifier,
                               std::string_view context)
    {
    }
    // The context column's text, or the empty text without a context column.
    std::string_view ContextText(LogEntry& entry) const;

    LogSource* source_;
    int searchColumn_;
    const boost::regex* first_;
    const boost::regex* second_;
    int contextColumn_;

private:
    // One expression's search: its simple form where it has one, else the engine behind the
    // literal prefilter (texts without the literals every match needs are rejected before the
    // expression runs). Either gives the engine's answer.
    struct Searcher {
        const boost::regex* re = nullptr;
        SimplePattern simple;
        bel::impl::RegexPrefilter filter;
        void Build(const boost::regex* expression);
        // Group 1 of the leftmost match, or the empty text without one. length: the text's, or
        // npos until some search needs it.
        bool Search(const char* text, std::size_t& length, boost::cmatch& match, std::string_view& group) const;
    };

    // Kept between entries so that a search allocates nothing.
    boost::cmatch match_;
    Searcher firstSearch_;
    Searcher secondSearch_;
    // Both expressions simple and starting alike: one pass finds either.
    bool sharedScan_ = false;
    ToolBuffer* input_ = nullptr;
    ToolBuffer output_;
    Stopwatch stopwatch_;
};

// Group 1 of a match, or the empty text when the expression has none or it took no part.
std::string_view MatchIdentifier(const boost::cmatch& match);
