#pragma once
// The single owner of one entry, which it gives back to the source that made it.

#include "core/LogSource.h"

#include <utility>

class LogEntryPtr {
public:
    LogEntryPtr() = default;
    // Holds a new entry of source.
    explicit LogEntryPtr(LogSource* source) : source_(source), entry_(source ? source->CreateEntry() : nullptr) {}
    LogEntryPtr(LogEntryPtr&& other) noexcept
        : source_(std::exchange(other.source_, nullptr)), entry_(std::exchange(other.entry_, nullptr))
    {
    }
    // Takes the other's entry and gives back the one held before (if different) through this
    // holder's own source; both belong to one source wherever this is used.
    LogEntryPtr& operator=(LogEntryPtr&& other) noexcept
    {
        if (this != &other) {
            LogEntry* previous = std::exchange(entry_, std::exchange(other.entry_, nullptr));
            if (previous && previous != entry_ && source_)
                source_->DeleteEntry(previous);
            source_ = other.source_;
        }
        return *this;
    }
    LogEntryPtr(const LogEntryPtr&) = delete;
    LogEntryPtr& operator=(const LogEntryPtr&) = delete;
    ~LogEntryPtr() { reset(); }

    LogEntry* get() const { return entry_; }
    LogEntry* operator->() const { return entry_; }
    LogEntry& operator*() const { return *entry_; }
    explicit operator bool() const { return entry_ != nullptr; }
    LogSource* GetSource() const { return source_; }

    // Gives back the entry held (unless it is entry) and holds entry.
    void reset(LogEntry* entry = nullptr)
    {
        LogEntry* previous = std::exchange(entry_, entry);
        if (previous && previous != entry && source_)
            source_->DeleteEntry(previous);
    }

    // Forgets the entry without giving it back.
    LogEntry* release() { return std::exchange(entry_, nullptr); }

private:
    LogSource* source_ = nullptr;
    LogEntry* entry_ = nullptr;
};
