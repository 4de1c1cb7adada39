#pragma once
// Texts by file offset: the format texts, function names and file names of a RarIvi file. An
// entry looks up two or three of them, so a lookup is one multiplicative hash into a
// power-of-two table whose slots hold what was found in each text when it came, then the text
// itself, all texts side by side in one block of storage.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class RarIviTextMap {
public:
    // A text and what every entry that uses it would otherwise find in it again; valid until
    // the map next changes.
    struct Text {
        std::string_view text;
        // No byte from 0x80 on and no zero byte: the text reads the same as UTF-8 and as a name.
        bool ascii = true;
        // Any '{' at all.
        bool brace = false;
        // Where each "{}" stands, as a search from the left that goes on past each pair finds them.
        std::span<const std::uint32_t> holes;
    };

    RarIviTextMap() { clear(); }

    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    void clear();

    // The text of key; false when there is none.
    bool Find(std::uint32_t key, Text& text) const
    {
        if (slots_.empty())
            return false;
        for (std::size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.flags == 0)
                return false;
            if (slot.key == key) {
                text.text = std::string_view(storage_.data() + slot.at, slot.size);
                text.ascii = (slot.flags & kAscii) != 0;
                text.brace = (slot.flags & kBrace) != 0;
                text.holes = std::span<const std::uint32_t>(holes_.data() + slot.holes + 1, holes_[slot.holes]);
                return true;
            }
        }
    }
    // The text of key only.
    std::string_view operator[](std::uint32_t key) const
    {
        Text text;
        return Find(key, text) ? text.text : std::string_view();
    }

    // Gives key this text.
    void Set(std::uint32_t key, std::string_view text);

    // The keys in the order they came.
    const std::vector<std::uint32_t>& Keys() const { return keys_; }

private:
    static constexpr std::uint32_t kUsed = 1;
    static constexpr std::uint32_t kAscii = 2;
    static constexpr std::uint32_t kBrace = 4;

    struct Slot {
        std::uint32_t key = 0;
        // 0 for an empty slot.
        std::uint32_t flags = 0;
        std::uint64_t at = 0;
        std::uint32_t size = 0;
        // Into holes_: their count, then their places.
        std::uint32_t holes = 0;
    };

    std::size_t Home(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }
    Slot* Place(std::uint32_t key);
    void Rehash(std::size_t size);

    // At most half full.
    std::vector<Slot> slots_;
    int shift_ = 32;
    std::string storage_;
    // holes_[0] is the count of a text without "{}".
    std::vector<std::uint32_t> holes_;
    std::vector<std::uint32_t> keys_;
};
