#pragma once
// A source of generated entries for the core tests. It indexes in batches under its lock and
// releases the lock around every progress call, as real sources do, so that readers on other
// threads are answered between two batches.

#include "core/ReturnedText.h"
#include "helpers/StubLogSource.h"
#include "platform/CriticalSection.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>

class FakeLogEntry : public LogEntry {
public:
    explicit FakeLogEntry(std::atomic<int>& live) : live_(live) { ++live_; }
    ~FakeLogEntry() override { --live_; }

    void Clear() override
    {
        index = ~0u;
        message.clear();
        columnRead = -2;
        ++clears;
    }
    const char* GetColumnText(int i) override
    {
        text_ = i == 0 ? (index == ~0u ? std::string() : std::to_string(index)) : message;
        return text_.c_str();
    }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    EntryTime GetTime() override { return index; }
    int GetSequence() override { return 0; }

    unsigned index = ~0u;
    std::string message;
    // The column the last read asked for (-1 all); -2 after Clear.
    int columnRead = -2;
    int clears = 0;

private:
    std::atomic<int>& live_;
    std::string text_;
};

class FakeLogSource : public StubLogSource {
public:
    // Called after each batch, before the progress call, with the entries indexed so far
    // and without the lock.
    std::function<void(unsigned)> onBatch;
    // Called without the lock right before the corrupt entry is reported.
    std::function<void()> beforeCorrupt;
    unsigned totalEntries = 1000;
    unsigned batchSize = 100;
    // The entry count at which indexing meets a corrupt entry; none when above the total.
    unsigned corruptAt = ~0u;
    const char* reopenError = nullptr;
    // Reads fail from now until the file is opened again (Open or Reopen).
    std::atomic<bool> readsBroken{false};
    const char* openError = nullptr;

    std::atomic<int> liveEntries{0};
    std::atomic<int> opens{0};
    std::atomic<int> reopens{0};
    std::atomic<int> reads{0};
    std::atomic<int> progressZeroAnswers{0};

    explicit FakeLogSource(std::string typeName = "Fake Log") : typeName_(std::move(typeName)) {}

    const char* GetTypeName() override { return ReturnText(typeName_); }
    const char* Open(const char* path) override
    {
        ScopedLock lock(section_);
        ++opens;
        path_ = path ? path : "";
        if (openError)
            return openError;
        open_ = true;
        readsBroken = false;
        return nullptr;
    }
    const char* Reopen(const char* path) override
    {
        ScopedLock lock(section_);
        ++reopens;
        if (reopenError)
            return reopenError;
        path_ = path ? path : "";
        open_ = true;
        readsBroken = false;
        return "";
    }
    bool IsOpen() override
    {
        ScopedLock lock(section_);
        return open_;
    }
    void Close() override
    {
        ScopedLock lock(section_);
        open_ = false;
    }
    const char* GetPath() override
    {
        ScopedLock lock(section_);
        return ReturnText(path_);
    }
    const char* GetDescription() override { return GetPath(); }

    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override
    {
        ScopedLock lock(section_);
        if (!incremental)
            indexed_ = 0;
        while (indexed_ < totalEntries) {
            const unsigned next = std::min(indexed_ + batchSize, totalEntries);
            if (next > corruptAt) {
                indexed_ = corruptAt;
                const unsigned count = indexed_;
                lock.Unlock();
                if (beforeCorrupt)
                    beforeCorrupt();
                progress(-1, count, context);
                return false;
            }
            indexed_ = next;
            const unsigned count = indexed_;
            const int percent = static_cast<int>(static_cast<unsigned long long>(count) * 100 / totalEntries);
            lock.Unlock();
            if (onBatch)
                onBatch(count);
            const int goOn = progress(percent, count, context);
            lock.Lock();
            if (goOn == 0) {
                ++progressZeroAnswers;
                return false;
            }
        }
        return true;
    }

    const char* GetPropertyName(int) override { return "Invalid Property"; }
    const char* GetOptionName(int) override { return "Invalid Option"; }

    int GetColumnCount() override { return 2; }
    const char* GetColumnName(int i) override { return i == 0 ? "Number" : "Message"; }
    int GetMessageColumn() override { return 1; }

    LogEntry* CreateEntry() override { return new FakeLogEntry(liveEntries); }
    unsigned GetEntryCount() override
    {
        ScopedLock lock(section_);
        return indexed_;
    }
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override
    {
        ScopedLock lock(section_);
        ++reads;
        auto* fake = static_cast<FakeLogEntry*>(entry);
        fake->Clear();
        if (readsBroken || index >= indexed_)
            return false;
        fake->index = index;
        fake->columnRead = column;
        if (column == -1 || column == 1)
            fake->message = "entry " + std::to_string(index);
        return true;
    }

    const char* GetBookmark(unsigned, int& entryIndex, EntryTime&, int&) override
    {
        entryIndex = -1;
        return "";
    }

    // Sets the entries indexed without a pass, for the cache's tests.
    void SetIndexed(unsigned count)
    {
        ScopedLock lock(section_);
        indexed_ = count;
    }

private:
    CriticalSection section_;
    std::string typeName_;
    std::string path_;
    bool open_ = false;
    unsigned indexed_ = 0;
};
