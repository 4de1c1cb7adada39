#pragma once
// The agent that evaluates the compiled filter on each entry of the batches the load stage
// sends, adds the numbers of the matching entries to the result set, tells the view's list
// its new item count and hands each batch back for reuse.

#include "filterlang/LiteralRequirement.h"
#include "filters/LoadStage.h"
#include "filters/Stopwatch.h"
#include "platform/Agent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CandidateSearch;
class EntryRunDecoder;
class ItemCountSink;
class FilterNotifySink;
class LogEntry;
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

    // Puts the stop order into the stage's output, where the load stage takes it, calls
    // ordered (when given), and waits without time limit until the stage has finished.
    static AgentStatus Cancel(FilterStage* stage, const std::function<void()>& ordered = {});

    const std::shared_ptr<ResultSet>& GetResultSet() const { return resultSet; }
    // Entries whose evaluation raised an error in this run.
    unsigned GetErrorCount() const { return errorCount; }
    // Valid once the stage has finished.
    const Stopwatch& GetStopwatch() const { return stopwatch; }

    // Other threads that evaluate chunks of each batch beside the stage's thread, each with its
    // own compilation of the expression; 0 evaluates on the stage's thread alone. Set before
    // the stage starts.
    void SetHelperCount(unsigned count) { helperCount = count; }
    // The number the pipeline uses on this machine.
    static unsigned DefaultHelperCount();

protected:
    void run() override;

private:
    class Helpers;
    // One evaluator's share of a batch: its matches and its errors, in entry order.
    struct Share {
        std::vector<std::uint32_t> matches;
        std::vector<std::pair<std::uint32_t, std::string>> errors;
    };
    // A run of a batch's entries that one thread evaluates.
    struct Chunk {
        std::size_t begin = 0;
        std::size_t end = 0;
        Share share;
    };
    // What one thread evaluates with: its compilation of the expression, the entry it makes
    // from a batch's bytes, and its scratch memory.
    struct Evaluator {
        bel::BoolExp* expression = nullptr;
        bel::LogEntrySymbolTable* table = nullptr;
        std::shared_ptr<LogEntry> entry;
        std::vector<std::uint8_t> flags;
        std::vector<std::uint32_t> candidates;
    };

    void FilterBatch(EntryList& batch);
    // Evaluates the chunk's entries into its share; search finds the candidates of a batch
    // that holds bytes.
    static void Evaluate(Evaluator& evaluator, EntryList& batch, const CandidateSearch* search, int column,
                         Chunk& chunk);
    // The entry an evaluator makes from bytes, one of the source's own.
    std::shared_ptr<LogEntry> MakeEntry();
    // The search for the batch's decoder.
    const CandidateSearch* SearchFor(const std::shared_ptr<const EntryRunDecoder>& decoder);
    void ReportError(std::uint32_t entry, const std::string& what);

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
    unsigned helperCount = 0;
    std::unique_ptr<Helpers> helpers;
    Evaluator own;
    std::vector<Chunk> chunks;
    // The column the load stage reads (-1 all), which entries made from bytes read too.
    int column = -1;
    bel::LiteralRequirement requirement;
    // The expression as one search, when it is one.
    bel::ExactSearch exactSearch;
    bool exact = false;
    std::unique_ptr<CandidateSearch> search;
    // Kept so that its address is never taken by another one.
    std::shared_ptr<const EntryRunDecoder> searchDecoder;
};

// The status line's text of an evaluation error: "Filter error at entry 1,234: " and the text.
std::string FormatFilterErrorStatus(std::uint32_t entry, const std::string& text);
