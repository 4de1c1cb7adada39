#pragma once
// Counts what the calling thread does while a count runs: allocations through operator new (this
// test program replaces the global operators), files opened and reads made by the program's
// code (its calls of open and pread, wrapped at link time), and of those reads the ones made
// while the thread held a lock (its calls of the mutex functions are wrapped too).

#include <cstddef>

namespace callcount {

struct Counts {
    std::size_t allocations = 0;
    std::size_t opens = 0;
    std::size_t reads = 0;
    std::size_t readsUnderLock = 0;
};

// Counts the calling thread's allocations and opens while it lives; other threads are not
// counted.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Counts Taken() const;
};

} // namespace callcount
