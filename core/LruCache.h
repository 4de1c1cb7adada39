#pragma once
// A map of fixed capacity that forgets its least recently used pair, with a hook for every
// pair that leaves. The most recently used pair is at the front of the list.

#include <boost/pool/pool_alloc.hpp>

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

template <class K, class V, class Hash = std::hash<K>>
class LruCache {
public:
    using Pair = std::pair<K, V>;
    // List nodes come from the process-wide pool, which guards itself with its mutex.
    using List = std::list<Pair, boost::fast_pool_allocator<Pair>>;
    using iterator = typename List::iterator;

    static constexpr std::size_t DefaultCapacity = 8;

    explicit LruCache(std::size_t capacity = DefaultCapacity) : index_(capacity, Hash()), capacity_(capacity)
    {
        index_.max_load_factor(1.0f);
    }

    // Empties the cache without the hook: a subclass is already gone at this point.
    virtual ~LruCache() = default;

    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The pair of key, or End() on a miss; touch moves a hit to the front.
    iterator Find(const K& key, bool touch = true)
    {
        auto it = index_.find(key);
        if (it == index_.end())
            return list_.end();
        if (touch && it->second != list_.begin())
            list_.splice(list_.begin(), list_, it->second);
        return it->second;
    }

    iterator End() { return list_.end(); }
    iterator Begin() { return list_.begin(); }

    // Inserts the pair at the front, evicting the oldest first when the cache is full. The key
    // must not be in the cache (callers put only what Find has just missed).
    void Put(const K& key, V value)
    {
        if (IsFull() && !list_.empty()) {
            // The oldest pair leaves as EvictOldest lets it go, but its list and index nodes
            // carry the new pair: a full cache allocates nothing.
            Pair& oldest = list_.back();
            OnEvict(oldest.first, oldest.second);
            auto node = index_.extract(oldest.first);
            list_.splice(list_.begin(), list_, std::prev(list_.end()));
            list_.front().first = key;
            list_.front().second = std::move(value);
            node.key() = key;
            node.mapped() = list_.begin();
            index_.insert(std::move(node));
            return;
        }
        list_.emplace_front(key, std::move(value));
        index_.emplace(key, list_.begin());
    }

    void EvictOldest()
    {
        if (list_.empty())
            return;
        Pair& oldest = list_.back();
        OnEvict(oldest.first, oldest.second);
        index_.erase(oldest.first);
        list_.pop_back();
    }

    // Evicts every pair, oldest first.
    void Clear()
    {
        while (!list_.empty())
            EvictOldest();
    }

    std::size_t Size() const { return list_.size(); }
    std::size_t Capacity() const { return capacity_; }
    bool IsFull() const { return list_.size() >= capacity_; }

protected:
    // Called for every pair that leaves by eviction or Clear, before it is removed.
    virtual void OnEvict(const K& key, V& value) {}

private:
    List list_;
    std::unordered_map<K, iterator, Hash> index_;
    const std::size_t capacity_;
};
