#include "filters/FilterStage.h"

#include "core/Formatting.h"
#include "core/LogEntry.h"
#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/FilterNotifySink.h"
#include "filters/ResultSet.h"
#include "platform/DebugOut.h"

#include <exception>
#include <sstream>

FilterStage::FilterStage(LogSource* source, ItemCountSink* listWindow, std::shared_ptr<bel::BoolExp> expression,
                         std::shared_ptr<bel::LogEntrySymbolTable> symbolTable, std::shared_ptr<ResultSet> resultSet)
    : source(source), listWindow(listWindow), expression(std::move(expression)),
      symbolTable(std::move(symbolTable)), resultSet(std::move(resultSet))
{
}

FilterStage::~FilterStage()
{
    wait();
}

AgentStatus FilterStage::Cancel(FilterStage* stage)
{
    stage->output.Send(nullptr);
    return stage->wait();
}

std::string FormatFilterErrorStatus(std::uint32_t entry, const std::string& text)
{
    std::ostringstream out;
    out << "Filter error at entry ";
    WriteThousands(entry, out);
    out << ": " << text;
    return out.str();
}

void FilterStage::ReportError(std::uint32_t entry, const char* what)
{
    const std::string text = what;
    resultSet->RecordError(text);
    // Reported once a run; the rest are counted.
    if (errorCount++ == 0) {
        platform::DebugOut(text);
        if (errorSink)
            errorSink->PostFilterError(runId, FormatFilterErrorStatus(entry, text));
    }
}

// Evaluates every entry of the batch: the expression is held for the whole batch, so the UI
// thread's evaluations of the same expression wait at most one batch.
void FilterStage::FilterBatch(EntryList& batch)
{
    matches.clear();
    ScopedLock evaluating(expression->GetLock());
    std::uint32_t number = batch.first;
    for (const auto& entry : batch.entries) {
        if (!entry) {
            ++number;
            continue;
        }
        symbolTable->SetEntry(entry.get());
        try {
            int steps = 0;
            if (expression->Evaluate(steps))
                matches.push_back(number);
        } catch (const std::exception& e) {
            // The entry does not match; the run goes on with the next one.
            ReportError(number, e.what());
        }
        entry->Clear();
        ++number;
    }
    symbolTable->SetEntry(nullptr);
}

void FilterStage::run()
{
    stopwatch.Start();
    postedCount = std::uint32_t(resultSet->Size());
    if (listWindow)
        listWindow->PostItemCount(runId, postedCount);

    std::shared_ptr<EntryList> batch = input->Receive();
    while (batch) {
        FilterBatch(*batch);
        const std::size_t count = resultSet->AddBatch(batch->first, batch->last, matches);
        if (count > postedCount) {
            postedCount = std::uint32_t(count);
            if (listWindow)
                listWindow->PostItemCount(runId, postedCount);
        }
        output.Send(std::move(batch));
        stopwatch.Pause();
        batch = input->Receive();
        stopwatch.Resume();
    }
    resultSet->Compact();
    stopwatch.Stop();
    done();
}
