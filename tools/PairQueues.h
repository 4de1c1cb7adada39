#pragma once
// The pairs the pair tools hold open, under a key of the identifier (group 1 of the match) and
// the context column's text, compared byte by byte. Each key keeps its open pairs in arrival
// order, so the pair a close takes is the oldest open one of its key. Keys are hashed, and the
// pairs live in one pool linked per key, so opening and closing allocate nothing once the pool
// has grown; a key whose last pair closes is dropped, so memory follows the pairs still open.
// A key may carry a tag of the caller's (Tag() when the key opens), kept while it has pairs
// open.

#include "tools/TextHashMap.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

template <class Value, class Tag = char>
class PairQueues {
public:
    // Opens a pair behind the open pairs of the same key.
    void Push(std::string_view identifier, std::string_view context, Value value)
    {
        const std::uint32_t node = NewNode(value);
        bool added = false;
        Queue& queue = queues_.Value(queues_.Get(Key(identifier, context), added));
        if (added)
            queue.head = node;
        else
            nodes_[queue.tail].next = node;
        queue.tail = node;
        ++count_;
    }

    // Closes the oldest open pair of the key; false when none is open. tag: the key's tag, to
    // read or set (setting it is lost when that was the key's last open pair).
    bool TakeOldest(std::string_view identifier, std::string_view context, Value* value = nullptr, Tag** tag = nullptr)
    {
        const std::size_t slot = queues_.Find(Key(identifier, context));
        if (slot == queues_.None)
            return false;
        Queue& queue = queues_.Value(slot);
        const std::uint32_t node = queue.head;
        if (value)
            *value = nodes_[node].value;
        if (node == queue.tail) {
            spareTag_ = queue.tag;
            queues_.Erase(slot);
            if (tag)
                *tag = &spareTag_;
        } else {
            queue.head = nodes_[node].next;
            if (tag)
                *tag = &queue.tag;
        }
        nodes_[node].next = free_;
        free_ = node;
        --count_;
        return true;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Every open value, key by key, each key's oldest first.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        queues_.ForEach([&](std::string_view, const Queue& queue) {
            for (std::uint32_t node = queue.head;; node = nodes_[node].next) {
                visit(nodes_[node].value);
                if (node == queue.tail)
                    break;
            }
        });
    }

private:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    struct Node {
        Value value;
        std::uint32_t next = None;
    };
    struct Queue {
        std::uint32_t head = None;
        std::uint32_t tail = None;
        Tag tag{};
    };

    std::uint32_t NewNode(Value value)
    {
        if (free_ == None) {
            nodes_.push_back({value, None});
            return std::uint32_t(nodes_.size() - 1);
        }
        const std::uint32_t node = free_;
        free_ = nodes_[node].next;
        nodes_[node] = {value, None};
        return node;
    }

    // The identifier's length in front keeps every pair of texts apart (texts may hold any
    // byte); the buffer is reused so a look-up allocates nothing.
    const std::string& Key(std::string_view identifier, std::string_view context)
    {
        const auto length = std::uint32_t(identifier.size());
        key_.resize(sizeof length);
        std::memcpy(key_.data(), &length, sizeof length);
        key_.append(identifier);
        key_.append(context);
        return key_;
    }

    TextHashMap<Queue> queues_;
    std::vector<Node> nodes_;
    std::uint32_t free_ = None;
    std::size_t count_ = 0;
    std::string key_;
    Tag spareTag_{};
};
