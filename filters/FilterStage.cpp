#include "filters/FilterStage.h"

#include "core/Formatting.h"
#include "core/LogEntry.h"
#include "core/LogSource.h"
#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/CandidateSearch.h"
#include "filters/FilterNotifySink.h"
#include "filters/ResultSet.h"
#include "platform/DebugOut.h"

#include <algorithm>
#include <atomic>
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
    own.expression = this->expression.get();
    own.table = this->symbolTable.get();
    column = this->symbolTable->GetSingleReferencedColumn();
    requirement = bel::FindLiteralRequirement(*this->expression);
    exact = bel::FindExactSearch(*this->expression, exactSearch);
}

FilterStage::~FilterStage()
{
    wait();
}

AgentStatus FilterStage::Cancel(FilterStage* stage, const std::function<void()>& ordered)
{
    stage->output.Send(nullptr);
    if (ordered)
        ordered();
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

// Threads that evaluate chunks of every batch beside the stage's thread, each with a
// compilation of the expression of its own, so that nothing they touch is shared with the
// stage's thread or the UI thread. Chunks are taken one at a time by whichever thread is free,
// so a thread that the machine does not run at once holds up one chunk at most, never a fixed
// part of the batch.
class FilterStage::Helpers {
public:
    struct Helper {
        std::shared_ptr<bel::LogEntrySymbolTable> table;
        std::shared_ptr<bel::BoolExp> expression;
        Evaluator evaluator;
    };

    // Null when the expression cannot be compiled again the same way.
    static std::unique_ptr<Helpers> Make(FilterStage& stage, unsigned count)
    {
        auto helpers = std::make_unique<Helpers>(stage);
        for (unsigned i = 0; i < count; ++i) {
            auto helper = std::make_unique<Helper>();
            helper->table = bel::MakeLogEntrySymbolTable(stage.source, stage.symbolTable->GetUserVariables());
            helper->expression = std::make_shared<bel::BoolExp>(helper->table);
            bel::ParseErrors errors;
            try {
                if (!helper->expression->Parse(stage.expression->GetText(), errors))
                    return nullptr;
            } catch (const std::exception&) {
                return nullptr;
            }
            helper->evaluator.expression = helper->expression.get();
            helper->evaluator.table = helper->table.get();
            helper->evaluator.entry = stage.MakeEntry();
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

    explicit Helpers(FilterStage& stage) : stage(stage) {}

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

    // Evaluates the batch's chunks on the helpers and on the calling thread (with its own
    // evaluator, under the expression's lock) and returns when every chunk is done.
    void Evaluate(EntryList& batch, const CandidateSearch* search, std::vector<Chunk>& chunks, Evaluator& own)
    {
        {
            std::lock_guard lock(mutex);
            current = &batch;
            currentSearch = search;
            currentChunks = &chunks;
            currentCount = chunks.size();
            done = 0;
            // The generation and the next chunk change together, so a helper that wakes late
            // can take no chunk of another batch.
            ++generation;
            claim.store(generation << 32, std::memory_order_release);
        }
        start.notify_all();
        const std::uint64_t mine = generation;
        std::size_t finished = 0;
        for (std::size_t c; Claim(mine, chunks.size(), c);) {
            {
                // The UI thread may evaluate this same expression (a recheck, the colouring):
                // it waits for one chunk at most.
                ScopedLock evaluating(stage.expression->GetLock());
                FilterStage::Evaluate(own, batch, search, stage.column, chunks[c]);
            }
            ++finished;
        }
        std::unique_lock lock(mutex);
        done += finished;
        allDone.wait(lock, [&] { return done == chunks.size(); });
    }

private:
    // Takes the next chunk of the generation; false when there is none left.
    bool Claim(std::uint64_t gen, std::size_t count, std::size_t& chunk)
    {
        std::uint64_t value = claim.load(std::memory_order_acquire);
        for (;;) {
            if ((value >> 32) != (gen & 0xFFFFFFFFu) || (value & 0xFFFFFFFFu) >= count)
                return false;
            if (claim.compare_exchange_weak(value, value + 1, std::memory_order_acq_rel))
                break;
        }
        chunk = std::size_t(value & 0xFFFFFFFFu);
        return true;
    }

    void Work(std::size_t index)
    {
        std::uint64_t seen = 0;
        Evaluator& evaluator = helpers[index]->evaluator;
        for (;;) {
            EntryList* batch;
            const CandidateSearch* search;
            std::vector<Chunk>* chunks;
            std::size_t count;
            {
                std::unique_lock lock(mutex);
                start.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping)
                    return;
                seen = generation;
                batch = current;
                search = currentSearch;
                chunks = currentChunks;
                count = currentCount;
            }
            std::size_t finished = 0;
            for (std::size_t c; Claim(seen, count, c);) {
                FilterStage::Evaluate(evaluator, *batch, search, stage.column, (*chunks)[c]);
                ++finished;
            }
            if (finished > 0) {
                std::lock_guard lock(mutex);
                done += finished;
                if (done == count)
                    allDone.notify_one();
            }
        }
    }

    FilterStage& stage;
    std::vector<std::unique_ptr<Helper>> helpers;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable start;
    std::condition_variable allDone;
    EntryList* current = nullptr;
    const CandidateSearch* currentSearch = nullptr;
    std::vector<Chunk>* currentChunks = nullptr;
    std::size_t currentCount = 0;
    std::size_t done = 0;
    std::uint64_t generation = 0;
    // The generation (low 32 bits of it) above, the next chunk to take below.
    std::atomic<std::uint64_t> claim{0};
    bool stopping = false;
};

std::shared_ptr<LogEntry> FilterStage::MakeEntry()
{
    LogSource* maker = source;
    return std::shared_ptr<LogEntry>(maker->CreateEntry(), [maker](LogEntry* e) { maker->DeleteEntry(e); });
}

const CandidateSearch* FilterStage::SearchFor(const std::shared_ptr<const EntryRunDecoder>& decoder)
{
    if (decoder != searchDecoder) {
        search = std::make_unique<CandidateSearch>(requirement, *decoder, exact ? &exactSearch : nullptr);
        searchDecoder = decoder;
    }
    return search.get();
}

void FilterStage::Evaluate(Evaluator& evaluator, EntryList& batch, const CandidateSearch* search, int column,
                           Chunk& chunk)
{
    Share& share = chunk.share;
    share.matches.clear();
    share.errors.clear();
    bel::LogEntrySymbolTable& table = *evaluator.table;
    auto evaluate = [&](LogEntry* entry, std::uint32_t number) {
        table.SetEntry(entry);
        try {
            int steps = 0;
            if (evaluator.expression->Evaluate(steps))
                share.matches.push_back(number);
        } catch (const std::exception& e) {
            // The entry does not match; the run goes on with the next one.
            share.errors.emplace_back(number, e.what());
        }
        entry->Clear();
    };
    if (batch.HoldsRun()) {
        // Only the entries that may match are made from their bytes and evaluated.
        const EntryRun& run = batch.run;
        LogEntry* entry = evaluator.entry.get();
        evaluator.candidates.clear();
        search->Find(run, chunk.begin, chunk.end, evaluator.flags, evaluator.candidates);
        for (const std::uint32_t candidate : evaluator.candidates) {
            const std::uint32_t i = candidate & ~CandidateSearch::kMatches;
            const std::uint32_t number = batch.first + i;
            if (candidate & CandidateSearch::kMatches) {
                share.matches.push_back(number);
                continue;
            }
            // No memory for an entry: as an entry a batch could not make, it is not evaluated.
            if (!entry)
                continue;
            run.decoder->Fill(number, run.bytes.data() + run.starts[i], run.starts[i + 1] - run.starts[i], entry,
                              column);
            evaluate(entry, number);
        }
    } else {
        std::uint32_t number = batch.first + std::uint32_t(chunk.begin);
        for (std::size_t i = chunk.begin; i < chunk.end; ++i, ++number)
            if (LogEntry* entry = batch.entries[i].get())
                evaluate(entry, number);
    }
    table.SetEntry(nullptr);
}

void FilterStage::FilterBatch(EntryList& batch)
{
    // Chunks smaller than this are not worth handing to another thread.
    constexpr std::size_t kChunk = 500;
    const std::size_t n = batch.HoldsRun() ? batch.run.Count() : batch.entries.size();
    const CandidateSearch* search = nullptr;
    if (batch.HoldsRun()) {
        search = SearchFor(batch.run.decoder);
        if (!own.entry)
            own.entry = MakeEntry();
    }
    if (!helpers && helperCount > 0 && n >= 2 * kChunk) {
        helpers = Helpers::Make(*this, helperCount);
        if (!helpers)
            helperCount = 0; // what failed once fails again: don't pay for it every batch
    }
    const std::size_t count = helpers ? std::max<std::size_t>(1, (n + kChunk - 1) / kChunk) : 1;
    chunks.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        chunks[c].begin = std::min(n, c * kChunk);
        chunks[c].end = count == 1 ? n : std::min(n, (c + 1) * kChunk);
    }
    if (helpers) {
        helpers->Evaluate(batch, search, chunks, own);
    } else {
        ScopedLock evaluating(expression->GetLock());
        Evaluate(own, batch, search, column, chunks[0]);
    }
    matches.clear();
    for (const Chunk& chunk : chunks) {
        matches.insert(matches.end(), chunk.share.matches.begin(), chunk.share.matches.end());
        for (const auto& [entry, text] : chunk.share.errors)
            ReportError(entry, text);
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
        const std::size_t count =
            resultSet->AddBatch(batch->first, batch->last, matches, batch->openEnd, batch->endMark);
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
    own.entry.reset();
    resultSet->Compact();
    stopwatch.Stop();
    done();
}
