#include "core/LogEntryCache.h"

#include <string>

LogEntryCache::~LogEntryCache()
{
    if (spare_ && source_)
        source_->DeleteEntry(spare_);
    spare_ = nullptr;
}

void LogEntryCache::SetSource(LogSource* source)
{
    if (source != source_ && (Size() > 0 || spare_))
        Reset();
    source_ = source;
}

LogEntry* LogEntryCache::LoadEntry(unsigned index, int column)
{
    if (!source_)
        return nullptr;
    if (!spare_)
        spare_ = source_->CreateEntry();
    if (!spare_)
        return nullptr;
    if (source_->ReadEntry(index, spare_, column))
        return spare_;
    // One re-open and one read of every column; whatever that leaves in the entry is shown.
    spare_->Clear();
    const char* current = source_->GetPath();
    const std::string path = current ? current : "";
    const char* error = source_->Open(path.c_str());
    if (!error || !*error)
        source_->ReadEntry(index, spare_, -1);
    return spare_;
}

LogEntry* LogEntryCache::GetEntry(unsigned index, bool cache, int column)
{
    auto hit = Find(index, cache);
    if (hit != End())
        return hit->second;
    LogEntry* entry = LoadEntry(index, column);
    if (!entry || !cache)
        return entry;
    // Put evicts the oldest of a full cache while the new entry is still the spare, so the
    // evicted one goes back to the source.
    Put(index, entry);
    spare_ = nullptr;
    return entry;
}

void LogEntryCache::OnEvict(const unsigned& index, LogEntry*& entry)
{
    if (!spare_) {
        entry->Clear();
        spare_ = entry;
    } else if (source_) {
        source_->DeleteEntry(entry);
    }
    entry = nullptr;
}

void LogEntryCache::Reset()
{
    if (!source_)
        return;
    Clear();
    if (spare_)
        source_->DeleteEntry(spare_);
    spare_ = nullptr;
}
