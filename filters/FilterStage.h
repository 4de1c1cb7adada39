#pragma once
// The agent that evaluates the compiled filter on each entry of the batches the load stage
// sends, adds the numbers of the matching entries to the result set, tells the view's list
// its new item count and hands each batch back for reuse.

#include "filters/LoadStage.h"
#include "filters/Stopwatch.h"
#include "platform/Agent.h"

#include <cstdint>
#include <memory>
#include <string>

class ItemCountSink;
class FilterNotifySink;
class LogSource;
class ResultSet;

namespace bel {
class BoolExp;
class LogEntrySymbolTable;
} // namespace bel

class FilterStage : public Agent {
public:
    FilterStage(LogSource* source, ItemCountSink* listWindow, std::shared_ptr<bel::BoolExp> expression,
                std::shared_ptr<bel::LogEntrySymbolTable> symbolTable, std::shared_ptr<ResultSet> resultSet);
    ~FilterStage() override;

    // Where batches come from: the load stage's output.
    void SetInput(EntryListBuffer* buffer) { input = buffer; }
    EntryListBuffer& GetOutput() { return output; }

    void SetRunId(unsigned id) { runId = id; }
    // Where the first evaluation error of the run is reported (the main frame).
    void SetErrorSink(FilterNotifySink* sink) { errorSink = sink; }

    // Puts the stop order into the stage's output, where the load stage takes it, and waits
    // without time limit until the stage has finished.
    static AgentStatus Cancel(FilterStage* stage);

    const std::shared_ptr<ResultSet>& GetResultSet() const { return resultSet; }
    // Entries whose evaluation raised an error in this run.
    unsigned GetErrorCount() const { return errorCount; }
    // Valid once the stage has finished.
    const Stopwatch& GetStopwatch() const { return stopwatch; }

protected:
    void run() override;

private:
    void FilterBatch(EntryList& batch);
    void ReportError(std::uint32_t entry, const char* what);

    LogSource* source;
    ItemCountSink* listWindow;
    std::shared_ptr<bel::BoolExp> expression;
    std::shared_ptr<bel::LogEntrySymbolTable> symbolTable;
    EntryListBuffer* input = nullptr;
    EntryListBuffer output;
    std::shared_ptr<ResultSet> resultSet;
    std::uint32_t postedCount = 0;
    Stopwatch stopwatch;
    unsigned runId = 0;
    FilterNotifySink* errorSink = nullptr;
    unsigned errorCount = 0;
    std::vector<std::uint32_t> matches;
};

// The status line's text of an evaluation error: "Filter error at entry 1,234: " and the text.
std::string FormatFilterErrorStatus(std::uint32_t entry, const std::string& text);
