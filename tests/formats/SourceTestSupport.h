#pragma once
// Small helpers of the source tests: opening, reading every entry, recording progress.

#include "core/LogSource.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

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

// One option set to a text: its name, number of choices and the value it then shows.
struct OptionCase {
    int option;
    const char* name;
    int choices;
    const char* set;
    const char* shown;
};

inline void ExpectOptions(LogSource& source, const std::vector<OptionCase>& cases)
{
    for (const OptionCase& c : cases) {
        source.SetOptionValue(c.option, c.set);
        EXPECT_STREQ(source.GetOptionName(c.option), c.name);
        EXPECT_EQ(source.GetOptionChoiceCount(c.option), c.choices) << c.name;
        EXPECT_STREQ(source.GetOptionValue(c.option), c.shown) << c.name << " set to " << c.set;
    }
}

// A fixture holding one source of type Source over a log file in a temporary folder.
template <class Source>
class SourceFixture : public ::testing::Test {
protected:
    explicit SourceFixture(const char* fileName) : writer(folder / fileName) {}

    // Writes the bytes as the whole log, opens and indexes it, and reads every entry.
    Rows Load(const std::string& bytes)
    {
        writer.Rewrite(bytes);
        EXPECT_EQ(OpenResult(log, writer.Path()), "");
        EXPECT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        return ReadRows(log);
    }

    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter writer;
    Source log;
};

} // namespace sourcetest
