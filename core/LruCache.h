#pragma once
// A map of fixed capacity that forgets its least recently used pair, with a hook for every
// pair that leaves. The most recently used pair is at the front of the list.

#include <boost/pool/pool_alloc.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The same least-recently-used map for 32-bit keys, held in flat arrays: an open-addressing
// index over a fixed pool of slots whose order is kept by index links. Finds, touches and puts
// follow LruCache exactly (same hits, same evictions, same size), but a put into a full cache
// reuses the oldest slot's value object, so strings keep their storage and nothing is
// allocated once the cache has filled. There is no eviction hook.
template <class V>
class FlatLruCache {
public:
    explicit FlatLruCache(std::uint32_t capacity) : capacity_(capacity) {}

    FlatLruCache(const FlatLruCache&) = delete;
    FlatLruCache& operator=(const FlatLruCache&) = delete;

    // The value of key, or null on a miss; touch makes a hit the most recently used.
    V* Find(std::uint32_t key, bool touch = true)
    {
        if (slots_.empty())
            return nullptr;
        for (std::uint32_t at = Home(key);; at = (at + 1) & mask_) {
            const IndexCell cell = index_[at];
            if (cell.slot == kNone)
                return nullptr;
            if (cell.key == key) {
                if (touch)
                    MoveToFront(cell.slot);
                return &values_[cell.slot];
            }
        }
    }

    // Puts the pair in front, evicting the least recently used pair first when the cache is
    // full. The key must not be in the cache (callers put only what Find has just missed).
    template <class U>
    void Put(std::uint32_t key, U&& value)
    {
        if (capacity_ == 0)
            return;
        std::uint32_t slot;
        if (slots_.size() < capacity_) {
            if (index_.size() < 2 * (slots_.size() + 1))
                GrowIndex();
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(Slot{key, kNone, kNone});
            values_.emplace_back();
        } else {
            slot = tail_;
            Unlink(slot);
            RemoveFromIndex(slots_[slot].key);
            slots_[slot].key = key;
        }
        Assign(values_[slot], std::forward<U>(value));
        LinkFront(slot);
        AddToIndex(key, slot);
        if (IsFull())
            PrefetchEviction();
    }

    // Forgets every pair and gives the memory back.
    void Clear()
    {
        slots_ = {};
        values_ = {};
        index_ = {};
        mask_ = 0;
        head_ = tail_ = kNone;
    }

    std::size_t Size() const { return slots_.size(); }
    std::size_t Capacity() const { return capacity_; }
    bool IsFull() const { return slots_.size() >= capacity_; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Slot {
        std::uint32_t key;
        std::uint32_t newer;
        std::uint32_t older;
    };
    struct IndexCell {
        std::uint32_t key;
        std::uint32_t slot;
    };

    template <class U>
    static void Assign(V& target, U&& value)
    {
        if constexpr (std::is_same_v<V, std::string>) {
            // A reused string keeps its storage, unless that is far larger than what it holds now.
            if (target.capacity() > 256 && std::string_view(value).size() < target.capacity() / 4)
                target = std::string(std::string_view(value));
            else
                target.assign(std::string_view(value));
        } else {
            target = std::forward<U>(value);
        }
    }

    std::uint32_t Home(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift_ & mask_; }

    void GrowIndex()
    {
        std::size_t size = index_.empty() ? 16 : index_.size() * 2;
        std::uint32_t bits = 0;
        while ((std::size_t{1} << bits) < size)
            ++bits;
        index_.assign(size, IndexCell{0, kNone});
        mask_ = static_cast<std::uint32_t>(size - 1);
        shift_ = 32 - bits;
        for (std::uint32_t slot = 0; slot < slots_.size(); ++slot)
            AddToIndex(slots_[slot].key, slot);
    }

    void AddToIndex(std::uint32_t key, std::uint32_t slot)
    {
        std::uint32_t at = Home(key);
        while (index_[at].slot != kNone)
            at = (at + 1) & mask_;
        index_[at] = IndexCell{key, slot};
    }

    // Linear probing's deletion: later cells of the run move back where their home allows.
    void RemoveFromIndex(std::uint32_t key)
    {
        std::uint32_t hole = Home(key);
        while (index_[hole].key != key || index_[hole].slot == kNone)
            hole = (hole + 1) & mask_;
        for (std::uint32_t at = (hole + 1) & mask_; index_[at].slot != kNone; at = (at + 1) & mask_) {
            const std::uint32_t home = Home(index_[at].key);
            // The cell stays when its home lies cyclically in (hole, at].
            const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
            if (!stays) {
                index_[hole] = index_[at];
                hole = at;
            }
        }
        index_[hole].slot = kNone;
    }

    // In a full cache every put evicts the oldest pair. The index cells and values of the next
    // two pairs to leave are loaded ahead, and the pair after them, so that puts that follow
    // each other closely do not wait for memory in turn.
    void PrefetchEviction() const
    {
        const Slot& oldest = slots_[tail_];
        __builtin_prefetch(&index_[Home(oldest.key)], 1);
        __builtin_prefetch(&values_[tail_], 1);
        if (oldest.newer == kNone)
            return;
        const Slot& next = slots_[oldest.newer];
        __builtin_prefetch(&index_[Home(next.key)], 1);
        __builtin_prefetch(&values_[oldest.newer], 1);
        if (next.newer != kNone)
            __builtin_prefetch(&slots_[next.newer], 1);
    }

    void Unlink(std::uint32_t slot)
    {
        Slot& s = slots_[slot];
        if (s.newer != kNone)
            slots_[s.newer].older = s.older;
        else
            head_ = s.older;
        if (s.older != kNone)
            slots_[s.older].newer = s.newer;
        else
            tail_ = s.newer;
        s.newer = s.older = kNone;
    }

    void LinkFront(std::uint32_t slot)
    {
        Slot& s = slots_[slot];
        s.newer = kNone;
        s.older = head_;
        if (head_ != kNone)
            slots_[head_].newer = slot;
        else
            tail_ = slot;
        head_ = slot;
    }

    void MoveToFront(std::uint32_t slot)
    {
        if (slot == head_)
            return;
        Unlink(slot);
        LinkFront(slot);
    }

    const std::uint32_t capacity_;
    std::vector<Slot> slots_;
    std::vector<V> values_;
    std::vector<IndexCell> index_;
    std::uint32_t mask_ = 0;
    std::uint32_t shift_ = 32;
    std::uint32_t head_ = kNone;
    std::uint32_t tail_ = kNone;
};
