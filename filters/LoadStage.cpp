#include "filters/LoadStage.h"

#include "core/LogSource.h"
#include "filters/FilterNotifySink.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint32_t None = 0xFFFFFFFFu;

} // namespace

LoadStage::LoadStage(LogSource* source, int column, FilterNotifySink* notifyWindow, std::uint32_t first,
                     std::uint32_t start, std::uint32_t last)
    : source(source), column(column), notifyWindow(notifyWindow), first(first), startEntry(start), last(last)
{
}

LoadStage::~LoadStage()
{
    wait();
}

void LoadStage::SetHole(std::uint32_t from, std::uint32_t to)
{
    holeFirst = from;
    holeLast = to;
}

void LoadStage::StopFollowing()
{
    followingStopped = true;
    if (followed)
        followed->Wake();
}

bool LoadStage::SendBatch(std::uint32_t end, bool lastOfRun)
{
    output.Send(held);
    ++batchesOut;
    if (lastOfRun)
        return true;
    if (batchesSent++ == 0) {
        // The second batch gets an object of its own.
        held.reset();
        return true;
    }
    stopwatch.Pause();
    held = returns->Receive();
    stopwatch.Resume();
    if (!held) {
        last = end;
        return false;
    }
    --batchesOut;
    return true;
}

bool LoadStage::ReadSegment(std::uint32_t from, std::uint32_t to, bool lastSegment)
{
    std::uint64_t off = from;
    while (off <= to) {
        // MulDiv(100, done, total), in 64 bits so that any range of 32-bit numbers fits.
        std::uint64_t total = std::uint64_t(last) - first + 1;
        // A run that follows a build reads to the log's end, which is further than last while
        // the build goes on: the entries it had indexed at its last report were its share of
        // the log. Counted so, the run's share is of the whole log from its start to its end.
        if (followed) {
            const IndexGrowth::State build = followed->Now();
            std::uint64_t log = 0;
            if (!build.building)
                log = source->GetEntryCount();
            else if (build.percent > 0)
                log = build.entries * 100 / std::uint64_t(std::min(build.percent, 100));
            if (log > first)
                total = std::max(total, log - first);
            else if (build.building)
                total = std::numeric_limits<std::uint32_t>::max(); // no size told yet: nothing done
        }
        const int percent = int(std::min<std::uint64_t>(100, (100 * (off - first + 1) + total / 2) / total));
        if (percent != lastPercent) {
            if (notifyWindow)
                notifyWindow->PostFilterNotify(runId, FilterProgress, percent);
            lastPercent = percent;
        }
        if (!held) {
            held = std::make_shared<EntryList>();
            ++batchesMade;
        }
        const std::uint32_t end = std::uint32_t(std::min<std::uint64_t>(to, off + EntryList::BatchSize - 1));
        held->LoadRun(std::uint32_t(off), end, source, column);
        entriesRead += end - off + 1;
        if (!SendBatch(end, lastSegment && end == to))
            return false;
        off = std::uint64_t(end) + 1;
    }
    return true;
}

bool LoadStage::FollowBuild()
{
    IndexGrowth::State seen = followed->Now();
    for (;;) {
        if (followingStopped)
            return true;
        // The count is read after the state it is compared with: growth in between wakes the
        // wait below at once.
        const std::uint32_t count = source->GetEntryCount();
        const std::uint32_t from = last == None ? startEntry : std::max(startEntry, last + 1);
        if (count > 0 && from != None && from <= count - 1) {
            last = count - 1;
            if (!ReadSegment(from, last, false))
                return false;
            continue;
        }
        if (!seen.building)
            return true;
        seen = followed->WaitForChange(seen, [this] { return followingStopped.load(); });
    }
}

void LoadStage::run()
{
    if (notifyWindow)
        notifyWindow->PostFilterNotify(runId, FilterStarted, 0);
    stopwatch.Start();

    const bool follow = followed != nullptr;
    const bool readHole = holeFirst != None && holeFirst <= holeLast;
    // A last entry of None comes from a source without entries: nothing to read, unless the
    // followed build adds some.
    const bool readRest = startEntry <= last && last != None;
    bool going = true;
    if (readHole)
        going = ReadSegment(holeFirst, holeLast, !readRest && !follow);
    if (going && readRest)
        going = ReadSegment(startEntry, last, !follow);
    if (going && follow)
        FollowBuild();

    output.Send(nullptr);
    held.reset();
    // Every batch still out comes back; a stop order met here counts as one of them.
    for (; batchesOut > 0; --batchesOut)
        returns->Receive();

    stopwatch.Stop();
    if (notifyWindow)
        notifyWindow->PostFilterNotify(runId, FilterDone, 0);
    done();
}
