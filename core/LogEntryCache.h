#pragma once
// The view's cache of recently read entries of its source, keyed by entry number. It also
// keeps one spare entry for reads that are not cached, and recovers once from a failed
// read by re-opening the source. UI thread only; the source serialises itself.

#include "core/LogSource.h"
#include "core/LruCache.h"
#include "platform/FileInfo.h"

#include <optional>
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
    // Reads entry index into the spare; a read that fails opens the source again and reads
    // once more, but only while its path names the file the source opened (SetOpenedFile): a
    // log replaced at its path is the next refresh's to find, not a read's to switch to.
    LogEntry* LoadEntry(unsigned index, int column);
    // The file the source opened at its path (none: any file at the path), and whether the path
    // names it still.
    void SetOpenedFile(std::optional<FileIdentity> file) { openedFile_ = file; }
    bool PathNamesOpenedFile(const std::string& path) const;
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
    std::optional<FileIdentity> openedFile_;
};
