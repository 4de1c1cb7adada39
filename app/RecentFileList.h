#pragma once
// The application's list of recently opened files: at most 16, newest first, kept in the
// settings as "File1" to "File16" under "Recent File List". UI thread only.

#include <set>
#include <string>
#include <vector>

class RecentFileList {
public:
    static constexpr int kMaxEntries = 16;
    static constexpr const char* kSection = "Recent File List";

    // The program's one list, read from the settings on first use.
    static RecentFileList& Instance();

    // Reads the list from the settings; empty entries and repeats are left out.
    void Load();
    // Puts path first (moving it when it is there already, compared exactly) and stores the list.
    void Add(const std::string& path);
    // Removes entry i and stores the list.
    void Remove(int i);
    const std::vector<std::string>& Entries() const { return entries_; }
    int Size() const { return static_cast<int>(entries_.size()); }
    // The entry, or "" beyond the list.
    std::string Get(int i) const;

    // What the recent-file menu found out when it last opened: whether a file was missing.
    void SetKnownMissing(const std::string& path, bool missing);
    bool IsKnownMissing(const std::string& path) const { return missing_.count(path) != 0; }

private:
    void Save() const;

    std::vector<std::string> entries_;
    std::set<std::string> missing_;
};
