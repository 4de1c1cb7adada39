#pragma once
// Texts by file offset: the format texts, function names and file names of a RarIvi file. An
// entry looks up two or three of them, so a lookup is one multiplicative hash into a
// power-of-two table of keys with small indexes, then the text itself; texts are kept in the
// order they came.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A text of the file with what every entry that uses it would otherwise find in it again.
class RarIviText {
public:
    RarIviText& operator=(std::string_view text);

    const std::string& Text() const { return text_; }
    // No byte from 0x80 on and no zero byte: the text reads the same as UTF-8 and as a name.
    bool Ascii() const { return ascii_; }
    // Any '{' at all.
    bool Brace() const { return brace_; }
    // Where each "{}" stands, as a search from the left that goes on past each pair finds them.
    const std::vector<std::uint32_t>& Holes() const { return holes_; }

private:
    std::string text_;
    std::vector<std::uint32_t> holes_;
    bool ascii_ = true;
    bool brace_ = false;
};

class RarIviTextMap {
public:
    using Entry = std::pair<std::uint32_t, RarIviText>;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear()
    {
        entries_.clear();
        slots_.clear();
    }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // The text of key, null when there is none; valid until the next insertion.
    const RarIviText* Find(std::uint32_t key) const
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot slot = slots_[at];
            if (slot.index == 0)
                return nullptr;
            if (slot.key == key)
                return &entries_[slot.index - 1].second;
        }
    }

    // The text of key, made empty first when there was none; valid until the next insertion.
    RarIviText& operator[](std::uint32_t key)
    {
        if (const RarIviText* text = Find(key))
            return const_cast<RarIviText&>(*text);
        if (2 * (entries_.size() + 1) > slots_.size())
            Rehash(slots_.empty() ? 64 : 2 * slots_.size());
        entries_.emplace_back(key, RarIviText());
        Place(key, static_cast<std::uint32_t>(entries_.size()));
        return entries_.back().second;
    }

private:
    std::size_t Home(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }
    void Place(std::uint32_t key, std::uint32_t slot)
    {
        std::size_t at = Home(key);
        while (slots_[at].index != 0)
            at = (at + 1) & (slots_.size() - 1);
        slots_[at] = Slot{key, slot};
    }
    void Rehash(std::size_t size)
    {
        slots_.assign(size, Slot{});
        shift_ = 32;
        for (std::size_t s = size; s > 1; s >>= 1)
            --shift_;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            Place(entries_[i].first, static_cast<std::uint32_t>(i + 1));
    }

    // The key beside its index, so a probe reads no text.
    struct Slot {
        std::uint32_t key = 0;
        // 0 empty, else an index into entries_ plus 1.
        std::uint32_t index = 0;
    };

    std::vector<Entry> entries_;
    // At most half full.
    std::vector<Slot> slots_;
    int shift_ = 32;
};
