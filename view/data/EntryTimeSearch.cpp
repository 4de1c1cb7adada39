#include "view/data/EntryTimeSearch.h"

#include "core/LogEntryPtr.h"

unsigned FindFirstEntryAtOrAfter(LogSource& source, EntryTime time, unsigned sequence)
{
    const unsigned count = source.GetEntryCount();
    LogEntryPtr cursor(&source);
    if (!cursor)
        return count;
    auto precedes = [&](unsigned index) {
        cursor->Clear();
        // An entry that cannot be read counts as not preceding, so the search ends near it.
        if (!source.ReadEntry(index, cursor.get(), -1))
            return false;
        const EntryTime entryTime = cursor->GetTime();
        if (entryTime != time)
            return entryTime < time;
        return static_cast<unsigned>(cursor->GetSequence()) < sequence;
    };
    unsigned low = 0;
    unsigned high = count;
    while (low < high) {
        const unsigned middle = low + (high - low) / 2;
        if (precedes(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}
