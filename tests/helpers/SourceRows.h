#pragma once
// Every entry of a source as the view reads it (its type and the texts of all its columns), and
// the first row where two such readings differ, for tests that compare a source with a fresh one.

#include "core/LogSource.h"

#include <string>
#include <vector>

namespace testhelpers {

inline std::vector<std::string> ReadAllRows(LogSource& source)
{
    std::vector<std::string> rows;
    LogEntry* entry = source.CreateEntry();
    const int columns = source.GetColumnCount();
    for (unsigned i = 0; i < source.GetEntryCount(); ++i) {
        std::string row = std::to_string(i) + ":";
        if (source.ReadEntry(i, entry, -1)) {
            row += " type " + std::to_string(entry->GetEntryType());
            for (int c = 0; c < columns; ++c) {
                const char* text = entry->GetColumnText(c);
                row += std::string(" | ") + (text ? text : "");
            }
        } else {
            row += " not read";
        }
        rows.push_back(row);
    }
    source.DeleteEntry(entry);
    return rows;
}

// "" when none differs.
inline std::string FirstDifference(const std::vector<std::string>& read, const std::vector<std::string>& fresh)
{
    for (std::size_t i = 0; i < read.size() || i < fresh.size(); ++i) {
        const std::string a = i < read.size() ? read[i] : "(no row)";
        const std::string b = i < fresh.size() ? fresh[i] : "(no row)";
        if (a != b)
            return "row " + std::to_string(i) + " reads\n  " + a + "\nwhere a fresh source reads\n  " + b;
    }
    return "";
}

} // namespace testhelpers
