/*
 * Fills an open-addressing hash table with linear probing. Set grows the table before Place picks
 * a slot, because Rehash moves every slot. Texts and their "{}" lists are only appended, so a
 * replaced text keeps its bytes in storage until clear.
 */
#include "vendorplugin/RarIviTextMap.h"

#include "vendorplugin/RarIviFormat.h"

void RarIviTextMap::clear()
{
    slots_.clear();
    shift_ = 32;
    storage_.clear();
    holes_.assign(1, 0);
    keys_.clear();
}

RarIviTextMap::Slot* RarIviTextMap::Place(std::uint32_t key)
{
    // The probe ends because Set keeps at least half of the slots empty.
    std::size_t at = Home(key);
    while (slots_[at].flags != 0 && slots_[at].key != key)
        at = (at + 1) & (slots_.size() - 1);
    return &slots_[at];
}

void RarIviTextMap::Rehash(std::size_t size)
{
    std::vector<Slot> old(size);
    old.swap(slots_);
    // Leaves the top bits of the hash as the index: 64 slots give shift 26, so 0 to 63.
    shift_ = 32;
    for (std::size_t s = size; s > 1; s >>= 1)
        --shift_;
    for (const Slot& slot : old)
        if (slot.flags != 0)
            *Place(slot.key) = slot;
}

void RarIviTextMap::Set(std::uint32_t key, std::string_view text)
{
    if (2 * (keys_.size() + 1) > slots_.size())
        Rehash(slots_.empty() ? 64 : 2 * slots_.size());
    Slot* slot = Place(key);
    if (slot->flags != 0) {
        // A line read again gives the same text: nothing is stored twice.
        if (std::string_view(storage_.data() + slot->at, slot->size) == text)
            return;
    } else {
        keys_.push_back(key);
    }
    slot->key = key;
    slot->flags =
        kUsed | (rarivi::IsAscii(text) ? kAscii : 0) | (text.find('{') != std::string_view::npos ? kBrace : 0);
    slot->at = storage_.size();
    slot->size = static_cast<std::uint32_t>(text.size());
    storage_.append(text);
    slot->holes = 0;
    std::size_t at = text.find("{}");
    if (at == std::string_view::npos)
        return;
    // The count goes first, then the places: "a{}{}" appends 2, 1, 3.
    slot->holes = static_cast<std::uint32_t>(holes_.size());
    holes_.push_back(0);
    for (; at != std::string_view::npos; at = text.find("{}", at + 2)) {
        holes_.push_back(static_cast<std::uint32_t>(at));
        ++holes_[slot->holes];
    }
}
