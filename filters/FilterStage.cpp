#include "filters/FilterStage.h"

#include "core/Formatting.h"
#include "core/LogEntry.h"
#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/FilterNotifySink.h"
#include "filters/ResultSet.h"
#include "platform/DebugOut.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

FilterStage::FilterStage(LogSource* source, ItemCountSink* listWindow, std::shared_ptr<bel::BoolExp> expression,
                         std::shared_ptr<bel::LogEntrySymbolTable> symbolTable, std::shared_ptr<ResultSet> resultSet)
    : source(source), listWindow(listWindow), expression(std::move(expression)), symbolTable(std::move(symbolTable)),
      resultSet(std::move(resultSet))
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

void FilterStage::ReportError(std::uint32_t entry, const std::string& text)
{
    resultSet->RecordError(text);
    // Reported once a run; the rest are counted.
    if (errorCount++ == 0) {
        platform::DebugOut(text);
        if (errorSink)
            errorSink->PostFilterError(runId, FormatFilterErrorStatus(entry, text));
    }
}

unsigned FilterStage::DefaultHelperCount()
{
    // The load stage and the user interface keep a core each.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 3 ? std::min(cores - 2, 6u) : 0;
}

// Threads that each evaluate one part of every batch with a compilation of the expression of
// their own, so that nothing they touch is shared with the stage's thread or the UI thread.
class FilterStage::Helpers {
public:
    struct Helper {
        std::shared_ptr<bel::LogEntrySymbolTable> table;
        std::shared_ptr<bel::BoolExp> expression;
        Share share;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // Null when the expression cannot be compiled again the same way.
    static std::unique_ptr<Helpers> Make(unsigned count, LogSource* source, const bel::BoolExp& expression,
                                         const bel::LogEntrySymbolTable& table)
    {
        auto helpers = std::make_unique<Helpers>();
        for (unsigned i = 0; i < count; ++i) {
            auto helper = std::make_unique<Helper>();
            helper->table = bel::MakeLogEntrySymbolTable(source, table.GetUserVariables());
            helper->expression = std::make_shared<bel::BoolExp>(helper->table);
            bel::ParseErrors errors;
            try {
                if (!helper->expression->Parse(expression.GetText(), errors))
                    return nullptr;
            } catch (const std::exception&) {
                return nullptr;
            }
            helpers->helpers.push_back(std::move(helper));
        }
        try {
            for (std::size_t i = 0; i < helpers->helpers.size(); ++i)
                helpers->threads.emplace_back(&Helpers::Work, helpers.get(), i);
        } catch (const std::system_error&) {
            // No more threads to be had: the stage evaluates alone (the destructor joins
            // those that started).
            return nullptr;
        }
        return helpers;
    }

    ~Helpers()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        start.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

    std::size_t Count() const { return helpers.size(); }
    Helper& At(std::size_t i) { return *helpers[i]; }

    // Lets every helper evaluate its part of the batch; Wait returns when all have.
    void Begin(EntryList& batch)
    {
        std::lock_guard lock(mutex);
        current = &batch;
        pending = helpers.size();
        ++generation;
        start.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return pending == 0; });
    }

private:
    void Work(std::size_t index)
    {
        std::uint64_t seen = 0;
        for (;;) {
            EntryList* batch;
            {
                std::unique_lock lock(mutex);
                start.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping)
                    return;
                seen = generation;
                batch = current;
            }
            Helper& helper = *helpers[index];
            FilterStage::Evaluate(*helper.expression, *helper.table, *batch, helper.begin, helper.end, helper.share);
            {
                std::lock_guard lock(mutex);
                --pending;
            }
            finished.notify_one();
        }
    }

    std::vector<std::unique_ptr<Helper>> helpers;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable start;
    std::condition_variable finished;
    EntryList* current = nullptr;
    std::size_t pending = 0;
    std::uint64_t generation = 0;
    bool stopping = false;
};

void FilterStage::Evaluate(bel::BoolExp& expression, bel::LogEntrySymbolTable& table, EntryList& batch,
                           std::size_t begin, std::size_t end, Share& share)
{
    share.matches.clear();
    share.errors.clear();
    std::uint32_t number = batch.first + std::uint32_t(begin);
    for (std::size_t i = begin; i < end; ++i, ++number) {
        LogEntry* entry = batch.entries[i].get();
        if (!entry)
            continue;
        table.SetEntry(entry);
        try {
            int steps = 0;
            if (expression.Evaluate(steps))
                share.matches.push_back(number);
        } catch (const std::exception& e) {
            // The entry does not match; the run goes on with the next one.
            share.errors.emplace_back(number, e.what());
        }
        entry->Clear();
    }
    table.SetEntry(nullptr);
}

void FilterStage::FilterBatch(EntryList& batch)
{
    // Parts too small to be worth a thread are evaluated here alone.
    constexpr std::size_t kMinPart = 1000;
    const std::size_t n = batch.entries.size();
    if (!helpers && helperCount > 0 && n >= 2 * kMinPart) {
        helpers = Helpers::Make(helperCount, source, *expression, *symbolTable);
        if (!helpers)
            helperCount = 0; // what failed once fails again: don't pay for it every batch
    }
    const std::size_t parts = helpers ? std::clamp<std::size_t>(n / kMinPart, 1, helpers->Count() + 1) : 1;
    const std::size_t partSize = (n + parts - 1) / parts;
    if (helpers) {
        for (std::size_t h = 0; h < helpers->Count(); ++h) {
            auto& helper = helpers->At(h);
            helper.begin = std::min(n, (h + 1) * partSize);
            helper.end = std::min(n, (h + 2) * partSize);
        }
        helpers->Begin(batch);
    }
    {
        // The UI thread may evaluate this same expression (a recheck, the colouring): it waits
        // for this part of the batch at most.
        ScopedLock evaluating(expression->GetLock());
        Evaluate(*expression, *symbolTable, batch, 0, std::min(n, partSize), ownShare);
    }
    matches.swap(ownShare.matches);
    for (const auto& [entry, text] : ownShare.errors)
        ReportError(entry, text);
    if (helpers) {
        helpers->Wait();
        for (std::size_t h = 0; h < helpers->Count(); ++h) {
            const Share& share = helpers->At(h).share;
            matches.insert(matches.end(), share.matches.begin(), share.matches.end());
            for (const auto& [entry, text] : share.errors)
                ReportError(entry, text);
        }
    }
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
    helpers.reset();
    resultSet->Compact();
    stopwatch.Stop();
    done();
}
