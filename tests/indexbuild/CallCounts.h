#pragma once
// Counts what the calling thread does while a count runs: allocations through operator new (this
// test program replaces the global operators) and files opened by the program's code (its calls
// of open, wrapped at link time).

#include <cstddef>

namespace callcount {

struct Counts {
    std::size_t allocations = 0;
    std::size_t opens = 0;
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
