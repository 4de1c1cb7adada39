#pragma once
// Every entry of a source as the view reads it (its type and the texts of all its columns), what
// else the source tells of its log (count, columns, types, properties), and the first row where
// two such readings differ, for tests that compare a source with a fresh one.

#include "core/LogSource.h"

#include <string>
#include <vector>

namespace testhelpers {

// Entries 0 .. count - 1, whatever count the source answers: an entry number beyond it reads as
// the source reads it there.
inline std::vector<std::string> ReadRows(LogSource& source, unsigned count)
{
    std::vector<std::string> rows;
    LogEntry* entry = source.CreateEntry();
    const int columns = source.GetColumnCount();
    for (unsigned i = 0; i < count; ++i) {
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

inline std::vector<std::string> ReadAllRows(LogSource& source)
{
    return ReadRows(source, source.GetEntryCount());
}

// What the source tells of its log besides its entries: the entry count, the columns, the
// entry types with their counts, the bookmarks and the properties. The time the file was last
// read is left out: reading the file sets it.
inline std::vector<std::string> DescribeSource(LogSource& source)
{
    const auto text = [](const char* p) { return std::string(p ? p : "(null)"); };
    std::vector<std::string> lines;
    lines.push_back("path " + text(source.GetPath()) + ", " + text(source.GetDescription()));
    lines.push_back("entries " + std::to_string(source.GetEntryCount()));
    lines.push_back("time column " + std::to_string(source.GetTimeColumn()) + ", message column " +
                    std::to_string(source.GetMessageColumn()) + ", context column " +
                    std::to_string(source.GetContextColumn()));
    for (int i = 0; i < source.GetColumnCount(); ++i)
        lines.push_back("column " + std::to_string(i) + " " + text(source.GetColumnName(i)) + " / " +
                        text(source.GetColumnLabel(i)) + ", width " + std::to_string(source.GetColumnWidth(i)) +
                        ", alignment " + std::to_string(source.GetColumnAlignment(i)));
    for (int t = 0; t < source.GetEntryTypeCount(); ++t)
        lines.push_back("type " + std::to_string(t) + " " + text(source.GetEntryTypeName(t)) + ": " +
                        std::to_string(source.CountEntriesOfType(t)));
    lines.push_back("bookmarks " + std::to_string(source.GetBookmarkCount()));
    for (int i = 0; i < source.GetPropertyCount(); ++i) {
        const std::string name = text(source.GetPropertyName(i));
        if (name.find("Access") == std::string::npos)
            lines.push_back("property " + name + ": " + text(source.GetPropertyValue(i)));
    }
    return lines;
}

// DescribeSource, then the entries up to entry number `entries`, or to the source's count when
// that is more.
inline std::vector<std::string> DescribeAndRead(LogSource& source, unsigned entries)
{
    std::vector<std::string> lines = DescribeSource(source);
    const unsigned count = source.GetEntryCount();
    const std::vector<std::string> rows = ReadRows(source, entries > count ? entries : count);
    lines.insert(lines.end(), rows.begin(), rows.end());
    return lines;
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
