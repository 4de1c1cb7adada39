#pragma once

#include <mutex>

// A re-entrant lock: the thread that holds it may take it again.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Takes a critical section for a scope. An operation that must give the lock up early
// (around a progress callback, say) calls Unlock and, to go on, Lock again; the destructor
// leaves the section only while it is still held. Unlock gives up this guard's hold only: a
// thread that entered the section before still holds it, so an operation that releases the
// lock for other threads (BuildIndex) must not be called by code that holds it.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : section_(&section) { Lock(); }
    explicit ScopedLock(CriticalSection* section) : section_(section) { Lock(); }
    ~ScopedLock() { Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void Lock()
    {
        if (!locked_ && section_) {
            section_->Enter();
            locked_ = true;
        }
    }

    void Unlock()
    {
        if (locked_) {
            locked_ = false;
            section_->Leave();
        }
    }

    bool IsLocked() const { return locked_; }

private:
    CriticalSection* section_;
    bool locked_ = false;
};
