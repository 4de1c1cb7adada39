#include "core/LogEntryCache.h"

#include <algorithm>
#include <string>
#include <utility>

LogEntryCache::Hold::Hold(LogEntryCache& cache, LogEntry* entry) : cache_(entry ? &cache : nullptr), entry_(entry)
{
    if (cache_)
        cache_->Acquire(entry_);
}

LogEntryCache::Hold::Hold(Hold&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)), entry_(std::exchange(other.entry_, nullptr))
{
}

LogEntryCache::Hold& LogEntryCache::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        reset();
        cache_ = std::exchange(other.cache_, nullptr);
        entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
}

void LogEntryCache::Hold::reset()
{
    if (cache_)
        cache_->Release(entry_);
    cache_ = nullptr;
    entry_ = nullptr;
}

LogEntryCache::~LogEntryCache()
{
    if (spare_ && source_ && !SetAsideIfHeld(spare_))
        source_->DeleteEntry(spare_);
    spare_ = nullptr;
    // Holds outliving the cache are a fault of their holder; what was set aside still goes back.
    for (const Held& held : held_)
        if (held.setAsideFrom)
            held.setAsideFrom->DeleteEntry(held.entry);
}

bool LogEntryCache::IsHeld(const LogEntry* entry) const
{
    return std::any_of(held_.begin(), held_.end(), [entry](const Held& held) { return held.entry == entry; });
}

void LogEntryCache::Acquire(LogEntry* entry)
{
    for (Held& held : held_) {
        if (held.entry == entry) {
            ++held.holds;
            return;
        }
    }
    held_.push_back({entry, 1, nullptr});
}

void LogEntryCache::Release(LogEntry* entry)
{
    const auto it = std::find_if(held_.begin(), held_.end(), [entry](const Held& held) { return held.entry == entry; });
    if (it == held_.end() || --it->holds > 0)
        return;
    LogSource* from = it->setAsideFrom;
    held_.erase(it);
    if (from)
        from->DeleteEntry(entry);
}

bool LogEntryCache::SetAsideIfHeld(LogEntry* entry)
{
    for (Held& held : held_) {
        if (held.entry == entry) {
            held.setAsideFrom = source_;
            return true;
        }
    }
    return false;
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
    // A held spare keeps what its holder reads; the read goes into a new one.
    if (spare_ && SetAsideIfHeld(spare_))
        spare_ = nullptr;
    if (!spare_)
        spare_ = source_->CreateEntry();
    if (!spare_)
        return nullptr;
    if (source_->ReadEntry(index, spare_, column))
        return spare_;
    // One re-open and one read of every column; whatever that leaves in the entry is shown. The
    // source keeps its index through a Reopen (an Open starts it afresh).
    spare_->Clear();
    const char* current = source_->GetPath();
    const std::string path = current ? current : "";
    if (!PathNamesOpenedFile(path))
        return spare_;
    const char* error = source_->Reopen(path.c_str());
    if (!error || !*error)
        source_->ReadEntry(index, spare_, -1);
    return spare_;
}

bool LogEntryCache::PathNamesOpenedFile(const std::string& path) const
{
    FileIdentity now;
    return !openedFile_ || (GetFileIdentity(path, now) && now.SameFile(*openedFile_));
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
    if (SetAsideIfHeld(entry)) {
        entry = nullptr;
        return;
    }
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
    if (spare_ && !SetAsideIfHeld(spare_))
        source_->DeleteEntry(spare_);
    spare_ = nullptr;
}
