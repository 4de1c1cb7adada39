/*
 * Keeps the recent paths in memory, loaded once on first use, and rewrites all the stored slots
 * whenever Add or Remove gets past its argument check.
 */
#include "app/RecentFileList.h"

#include "platform/Profile.h"

#include <algorithm>

RecentFileList& RecentFileList::Instance()
{
    static RecentFileList list = [] {
        RecentFileList l;
        l.Load();
        return l;
    }();
    return list;
}

void RecentFileList::Load()
{
    entries_.clear();
    for (int i = 1; i <= kMaxEntries; ++i) {
        std::string path = GetProfileString(kSection, "File" + std::to_string(i));
        // The first occurrence wins, so a repeated path keeps its newest position and gaps close
        // up.
        if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end())
            entries_.push_back(std::move(path));
    }
}

void RecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Erasing first keeps paths unique: adding B to A, B, C gives B, A, C.
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > static_cast<std::size_t>(kMaxEntries))
        entries_.resize(kMaxEntries);
    Save();
}

void RecentFileList::Remove(int i)
{
    if (i < 0 || i >= Size())
        return;
    entries_.erase(entries_.begin() + i);
    Save();
}

std::string RecentFileList::Get(int i) const
{
    return i >= 0 && i < Size() ? entries_[static_cast<std::size_t>(i)] : std::string();
}

void RecentFileList::Save() const
{
    // Slots past the end are written as "", so after a removal from three entries the old File3
    // doesn't come back on the next Load.
    for (int i = 1; i <= kMaxEntries; ++i)
        WriteProfileString(kSection, "File" + std::to_string(i), Get(i - 1));
}

void RecentFileList::SetKnownMissing(const std::string& path, bool missing)
{
    if (missing)
        missing_.insert(path);
    else
        missing_.erase(path);
}
