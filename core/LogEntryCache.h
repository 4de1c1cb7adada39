#pragma once
// The view's cache of recently read entries of its source, keyed by entry number. It also
// keeps one spare entry for reads that are not cached, and recovers once from a failed
// read by re-opening the source. UI thread only; the source serialises itself.

#include "core/LogSource.h"
#include "core/LruCache.h"

class LogEntryCache : public LruCache<unsigned, LogEntry*> {
public:
    LogEntryCache() = default;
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
    // Gives every entry, the spare included, back to the source.
    void Reset();

protected:
    void OnEvict(const unsigned& index, LogEntry*& entry) override;

private:
    LogSource* source_ = nullptr;
    LogEntry* spare_ = nullptr;
};
