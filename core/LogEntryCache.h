#pragma once
// The view's cache of recently read entries of its source, keyed by entry number. It also
// keeps one spare entry for reads that are not cached, and recovers once from a failed
// read by re-opening the source. UI thread only; the source serialises itself.

#include "core/LogSource.h"
#include "core/LruCache.h"

#include <vector>

class LogEntryCache : public LruCache<unsigned, LogEntry*> {
public:
    // Keeps an entry handed out by the cache alive and unchanged while its holder calls code
    // that may read other entries (a paint of the list, an event pump): an entry that leaves
    // the cache, or a spare that a read would refill, is set aside instead and given back when
    // its last hold ends. A hold must end before its cache.
    class Hold {
    public:
        Hold() = default;
        Hold(LogEntryCache& cache, LogEntry* entry);
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { reset(); }

        LogEntry* get() const { return entry_; }
        LogEntry* operator->() const { return entry_; }
        explicit operator bool() const { return entry_ != nullptr; }
        void reset();

    private:
        LogEntryCache* cache_ = nullptr;
        LogEntry* entry_ = nullptr;
    };

    LogEntryCache() = default;
    LogEntryCache(const LogEntryCache&) = delete;
    LogEntryCache& operator=(const LogEntryCache&) = delete;
    // Gives the spare back; entries still cached are not (the owner resets the cache before
    // it lets the source go).
    ~LogEntryCache() override;

    // A different source first takes back every entry of the one before, so that no entry of
    // one source is ever filled by another.
    void SetSource(LogSource* source);
    LogSource* GetSource() const { return source_; }

    // Entry index, owned by the cache: a cached one until it is evicted, an uncached one
    // until the next read that misses. cache: keep it (and, on a hit, move it to the front).
    // column: the only column needed, -1 for all. Null only without a source.
    LogEntry* GetEntry(unsigned index, bool cache, int column);
    // Reads entry index into the spare.
    LogEntry* LoadEntry(unsigned index, int column);
    // Gives every entry, the spare included, back to the source; held ones when their holds end.
    void Reset();

    // Holds entry (null holds nothing).
    Hold HoldEntry(LogEntry* entry) { return Hold(*this, entry); }
    bool IsHeld(const LogEntry* entry) const;

protected:
    void OnEvict(const unsigned& index, LogEntry*& entry) override;

private:
    struct Held {
        LogEntry* entry;
        int holds;
        // Set once the cache has let the entry go: the source it goes back to.
        LogSource* setAsideFrom;
    };

    void Acquire(LogEntry* entry);
    void Release(LogEntry* entry);
    // True when entry is held; it is then marked to go back to the source when released.
    bool SetAsideIfHeld(LogEntry* entry);

    LogSource* source_ = nullptr;
    LogEntry* spare_ = nullptr;
    std::vector<Held> held_;
};
