#include "tools/ToolLoadStage.h"

#include <algorithm>

ToolLoadStage::ToolLoadStage(LogSource* source, int column, std::uint32_t first, std::uint32_t last)
    : source_(source), column_(column), first_(first), last_(last)
{
}

int ToolColumnHint(int searchColumn, int contextColumn)
{
    return contextColumn == -1 || contextColumn == searchColumn ? searchColumn : -1;
}

ToolLoadStage::~ToolLoadStage()
{
    wait();
    doneEvent_.Close();
}

void ToolLoadStage::run()
{
    entriesRead_ = 0;
    stopwatch_.Start();
    std::shared_ptr<EntryList> held;
    batchesMade_ = 0;
    // The open end of a source without entries is all ones: nothing to read then.
    const bool anything = first_ <= last_ && last_ != 0xFFFFFFFFu;
    for (std::uint64_t off = first_; anything && off <= last_;) {
        if (!held) {
            held = std::make_shared<EntryList>();
            ++batchesMade_;
        }
        const auto end = std::uint32_t(std::min<std::uint64_t>(last_, off + EntryList::BatchSize - 1));
        held->Load(std::uint32_t(off), end, source_, column_);
        entriesRead_ += end - off + 1;
        const bool firstBatch = off == first_;
        output_.Send(held);
        if (end == last_)
            break;
        if (firstBatch) {
            // The next pass makes the second batch while the consumer works on this one.
            held.reset();
        } else {
            stopwatch_.Pause();
            held = returns_->Receive();
            stopwatch_.Resume();
            if (!held) {
                last_ = end;
                break;
            }
        }
        off = std::uint64_t(end) + 1;
    }
    output_.Send(nullptr);
    held.reset();
    // Every batch made comes back before the loader ends, so the consumer has processed every
    // entry sent to it. A stop marker that arrives here is no batch and is not counted.
    for (unsigned back = 0; back < batchesMade_;) {
        if (returns_->Receive())
            ++back;
    }
    stopwatch_.Stop();
    doneEvent_.Set();
    done();
}
