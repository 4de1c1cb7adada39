#pragma once
// Small helpers of the source tests: opening, reading every entry, recording progress.

#include "core/LogSource.h"

#include <string>
#include <vector>

namespace sourcetest {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

inline std::string OpenResult(LogSource& source, const std::string& path)
{
    const char* result = source.Open(path.c_str());
    return result ? result : "";
}

// Every indexed entry with all its columns; an entry that cannot be read is {"<unreadable>"}.
inline Rows ReadRows(LogSource& source)
{
    Rows rows;
    LogEntry* entry = source.CreateEntry();
    const int columns = source.GetColumnCount();
    for (unsigned i = 0; i < source.GetEntryCount(); ++i) {
        if (!source.ReadEntry(i, entry, -1)) {
            rows.push_back({"<unreadable>"});
            continue;
        }
        Row row;
        for (int c = 0; c < columns; ++c)
            row.push_back(entry->GetColumnText(c));
        rows.push_back(row);
    }
    source.DeleteEntry(entry);
    return rows;
}

inline std::vector<std::string> ColumnNames(LogSource& source)
{
    std::vector<std::string> names;
    for (int c = 0; c < source.GetColumnCount(); ++c)
        names.push_back(source.GetColumnName(c));
    return names;
}

struct Progress {
    std::vector<int> percents;
    std::vector<unsigned> counts;
    int stopAfter = -1; // answer 0 at this call (0 = the first)

    static int Record(int percent, unsigned count, void* context)
    {
        auto* p = static_cast<Progress*>(context);
        p->percents.push_back(percent);
        p->counts.push_back(count);
        return p->stopAfter >= 0 && static_cast<int>(p->percents.size()) > p->stopAfter ? 0 : 1;
    }
};

} // namespace sourcetest
