/*
 * Keeps a fixed number of recent texts, newest first with empty strings in unused slots, changed
 * in memory by Add and carried from and to a profile section by ReadList and WriteList.
 */
#include "view/data/RecentFindList.h"

#include "platform/Profile.h"
#include "platform/Registry.h"

#include <algorithm>

namespace {

std::string EntryName(std::size_t i)
{
    return "String" + std::to_string(i + 1);
}

// The first max characters (code points) of a UTF-8 text.
std::string Utf8Prefix(const std::string& text, std::size_t max)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut falls before a character's
        // first byte: "aéb" with max 2 gives "aé", three bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == max)
            return text.substr(0, i);
    }
    return text;
}

} // namespace

RecentFindList::RecentFindList(std::string section, std::size_t capacity)
    : section_(std::move(section)), capacity_(capacity), entries_(capacity)
{
}

void RecentFindList::Add(std::string_view text)
{
    // Without slots, end() - 1 below would be invalid.
    if (capacity_ == 0)
        return;
    auto same = std::find(entries_.begin(), entries_.end(), text);
    if (same == entries_.end())
        same = entries_.end() - 1; // the oldest falls off
    // One out, one in keeps the size at capacity_: from A, B, C, adding B gives B, A, C.
    entries_.erase(same);
    entries_.insert(entries_.begin(), std::string(text));
}

void RecentFindList::ReadList()
{
    for (std::size_t i = 0; i < capacity_; ++i)
        entries_[i] = GetProfileString(section_, EntryName(i));
}

void RecentFindList::WriteList() const
{
    const RegistryKey key = RegistryKey::Open(RegistryHive::CurrentUser, GetProfileKeyPath(section_), true);
    for (std::size_t i = 0; i < capacity_; ++i) {
        // A value left from an earlier write would come back in ReadList.
        if (entries_[i].empty()) {
            if (key)
                key.DeleteValue(EntryName(i));
        } else {
            WriteProfileString(section_, EntryName(i), entries_[i]);
        }
    }
}

std::string RecentFindList::GetDisplayName(std::size_t i) const
{
    if (i >= entries_.size())
        return std::string();
    return Utf8Prefix(entries_[i], DisplayNameMax);
}
