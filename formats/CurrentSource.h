#pragma once
// The process-wide pointer through which the entries of a source class reach their source.
// The registry holds one current source, but a source of the same class may be made beside it
// for a while (the Options dialog makes one per source type to show that type's options). Such
// a source never takes the pointer from the source that has it; when the source that has it
// goes, the pointer passes to the oldest one still alive, or becomes null.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace currentsource {

template <class T>
struct Living {
    std::mutex mutex;
    std::vector<T*> sources;
};

template <class T>
Living<T>& LivingOf()
{
    static Living<T> living;
    return living;
}

} // namespace currentsource

// In the constructor: the new source takes the pointer only when no source of its class has it.
template <class T>
void EnterCurrentSource(std::atomic<T*>& current, T* source)
{
    currentsource::Living<T>& living = currentsource::LivingOf<T>();
    std::lock_guard lock(living.mutex);
    living.sources.push_back(source);
    T* none = nullptr;
    current.compare_exchange_strong(none, source);
}

// In the destructor.
template <class T>
void LeaveCurrentSource(std::atomic<T*>& current, T* source)
{
    currentsource::Living<T>& living = currentsource::LivingOf<T>();
    std::lock_guard lock(living.mutex);
    living.sources.erase(std::remove(living.sources.begin(), living.sources.end(), source), living.sources.end());
    if (current.load() == source)
        current.store(living.sources.empty() ? nullptr : living.sources.front());
}
