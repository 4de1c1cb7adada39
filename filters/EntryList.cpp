#include "filters/EntryList.h"

#include "core/LogSource.h"
#include "core/LogSourceBatchRead.h"

namespace {

// A batch's bytes beyond this are given back once it holds entries again.
constexpr std::size_t kKeptRunBytes = 8u << 20;

// Taken before the entries are read: an entry that had a successor then is read whole, and a
// log that grows during the read differs from the mark afterwards.
bool IsLastEntry(std::uint32_t entry, const LogGrowthMark& mark)
{
    return std::uint64_t(entry) + 1 >= mark.entries;
}

} // namespace

void EntryList::Load(std::uint32_t first_, std::uint32_t last_, LogSource* source, int column)
{
    endMark = TakeGrowthMark(*source);
    openEnd = IsLastEntry(last_, endMark);
    first = first_;
    last = last_;
    holdsRun = false;
    if (run.bytes.capacity() > kKeptRunBytes)
        run = EntryRun();
    const std::size_t count = std::size_t(last - first) + 1;
    if (entries.size() > count)
        entries.resize(count);
    while (entries.size() < count) {
        LogEntry* entry = source->CreateEntry();
        entries.emplace_back(entry, [source](LogEntry* e) { source->DeleteEntry(e); });
    }
    if (auto* batch = dynamic_cast<LogSourceBatchRead*>(source)) {
        std::vector<LogEntry*> plain(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            plain[i] = entries[i].get();
        batch->ReadEntries(first, unsigned(count), plain.data(), column);
        return;
    }
    std::uint32_t number = first;
    for (const auto& entry : entries)
        source->ReadEntry(number++, entry.get(), column);
}

void EntryList::LoadRun(std::uint32_t first_, std::uint32_t last_, LogSource* source, int column)
{
    const LogGrowthMark mark = TakeGrowthMark(*source);
    auto* runs = dynamic_cast<LogSourceRunRead*>(source);
    if (runs && runs->ReadRun(first_, last_ - first_ + 1, run)) {
        endMark = mark;
        openEnd = IsLastEntry(last_, mark);
        first = first_;
        last = last_;
        holdsRun = true;
        return;
    }
    Load(first_, last_, source, column);
}
