#pragma once
// A hash map from texts to small values for the tools' per-entry work: open addressing over a
// power-of-two table, each slot keeping its text's hash, so a look-up is one hash of a
// string_view and usually one comparison. Slots keep their text buffers when emptied, so once
// the table has grown, adding and removing keys allocates nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A quick hash of a short text, eight bytes at a time, whose low bits are fit for a power-of-two
// table.
inline std::uint64_t HashText(std::string_view text)
{
    constexpr std::uint64_t multiplier = 0xbf58476d1ce4e5b9ull;
    std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ text.size();
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 31;
    }
    if (n > 0) {
        // The rest without a loop: the text's last eight bytes (overlapping what is mixed in
        // already), or for a shorter text reads that together cover each of its bytes.
        std::uint64_t word = 0;
        if (text.size() >= 8) {
            std::memcpy(&word, text.data() + text.size() - 8, 8);
        } else if (n >= 4) {
            std::uint32_t low, high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + n - 4, 4);
            word = low | std::uint64_t(high) << 32;
        } else {
            word = std::uint64_t(static_cast<unsigned char>(p[0])) |
                   std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
                   std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16;
        }
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 31;
    }
    hash *= 0x94d049bb133111ebull;
    return hash ^ (hash >> 29);
}

template <class T>
class TextHashMap {
public:
    static constexpr std::size_t None = ~std::size_t(0);

    // The slot of the text, or None.
    std::size_t Find(std::string_view text) const { return Find(text, Hash(text)); }
    T& Value(std::size_t slot) { return slots_[slot].value; }

    // The slot of the text, added with the value T() when missing; added tells which.
    std::size_t Get(std::string_view text, bool& added)
    {
        const std::uint64_t hash = Hash(text);
        if (const std::size_t found = Find(text, hash); found != None) {
            added = false;
            return found;
        }
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        std::size_t i = hash & Mask();
        while (slots_[i].used)
            i = (i + 1) & Mask();
        Slot& slot = slots_[i];
        slot.text.assign(text);
        slot.hash = hash;
        slot.value = T();
        slot.used = true;
        ++count_;
        added = true;
        return i;
    }

    // Removes the text of a slot that Find or Get gave.
    void Erase(std::size_t hole)
    {
        // Later slots of the same run move back into the hole where their home allows it, so
        // every key stays reachable from its home slot without gaps.
        for (std::size_t j = (hole + 1) & Mask(); slots_[j].used; j = (j + 1) & Mask()) {
            const std::size_t home = slots_[j].hash & Mask();
            const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (between)
                continue;
            std::swap(slots_[hole].text, slots_[j].text);
            slots_[hole].hash = slots_[j].hash;
            slots_[hole].value = std::move(slots_[j].value);
            hole = j;
        }
        slots_[hole].used = false;
        --count_;
    }

    std::size_t size() const { return count_; }

    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Slot& slot : slots_)
            if (slot.used)
                visit(std::string_view(slot.text), slot.value);
    }

private:
    struct Slot {
        std::string text;
        std::uint64_t hash = 0;
        T value{};
        bool used = false;
    };

    static std::uint64_t Hash(std::string_view text) { return HashText(text); }
    std::size_t Mask() const { return slots_.size() - 1; }

    std::size_t Find(std::string_view text, std::uint64_t hash) const
    {
        if (slots_.empty())
            return None;
        for (std::size_t i = hash & Mask(); slots_[i].used; i = (i + 1) & Mask())
            if (slots_[i].hash == hash && slots_[i].text == text)
                return i;
        return None;
    }

    void Grow()
    {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        for (Slot& slot : old) {
            if (!slot.used)
                continue;
            std::size_t i = slot.hash & Mask();
            while (slots_[i].used)
                i = (i + 1) & Mask();
            slots_[i] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};
