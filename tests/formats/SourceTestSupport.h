#pragma once
// Small helpers of the source tests: opening, reading every entry, recording progress.

#include "core/LogSource.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace sourcetest {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

inline std::string OpenResult(LogSource& source, const std::string& path)
{
    const char* result = source.Open(path.c_str());
    return result ? result : "";
}

// The file opened again as the index thread does before a build that goes on with the index.
inline std::string ReopenResult(LogSource& source, const std::string& path)
{
    const char* result = source.Reopen(path.c_str());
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

// Sets the option of that name, wherever the source lists it.
inline void SetOptionByName(LogSource& source, const std::string& name, const char* value)
{
    for (int i = 0; i < source.GetOptionCount(); ++i)
        if (name == source.GetOptionName(i))
            source.SetOptionValue(i, value);
}

// What a source shows of an index: its entry count and, for each place asked for, the entry's
// columns joined by "|" ("" past the end).
struct IndexView {
    unsigned count = 0;
    std::vector<std::string> texts;
    bool operator==(const IndexView&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const IndexView& view)
{
    out << view.count << " entries";
    for (const std::string& text : view.texts)
        out << "\n  " << text;
    return out;
}

// Opens the path and builds the index from scratch.
inline IndexView OpenAndIndex(LogSource& source, const std::string& path, const std::vector<unsigned>& places)
{
    IndexView view;
    EXPECT_EQ(OpenResult(source, path), "");
    EXPECT_TRUE(source.BuildIndex(false, nullptr, nullptr));
    view.count = source.GetEntryCount();
    LogEntry* entry = source.CreateEntry();
    for (unsigned place : places) {
        std::string text;
        if (place < view.count && source.ReadEntry(place, entry, -1))
            for (int c = 0; c < source.GetColumnCount(); ++c)
                text += std::string(entry->GetColumnText(c)) + "|";
        view.texts.push_back(text);
    }
    source.DeleteEntry(entry);
    return view;
}

// Makes a new source, as the program does for each open.
using SourceMaker = std::function<std::unique_ptr<LogSource>()>;
// Options set by name before an open, in order.
using OptionSettings = std::vector<std::pair<std::string, std::string>>;

// A new source with the options set opens the path and builds its index (from the saved
// stream, when the options let it and it is taken).
inline IndexView IndexWith(const SourceMaker& make, const std::string& path, const OptionSettings& options,
                           const std::vector<unsigned>& places)
{
    const std::unique_ptr<LogSource> source = make();
    for (const auto& [name, value] : options)
        SetOptionByName(*source, name, value.c_str());
    return OpenAndIndex(*source, path, places);
}

// The first build of the log at writer's path, during which, once it reports 20 %, the file is
// written over in place with contents (longer than the file, which begins with the same bytes).
// Answers whether the rewrite happened during the build.
inline bool BuildWhileWrittenOver(const SourceMaker& make, testhelpers::LogFileWriter& writer,
                                  const std::string& contents)
{
    struct Rewrite {
        testhelpers::LogFileWriter* writer;
        const std::string* contents;
        bool done = false;
    } rewrite{&writer, &contents};
    const auto progress = [](int percent, unsigned, void* context) {
        auto* r = static_cast<Rewrite*>(context);
        if (!r->done && percent >= 20) {
            r->done = true;
            r->writer->Overwrite(*r->contents);
        }
        return 1;
    };
    const std::unique_ptr<LogSource> source = make();
    SetOptionByName(*source, "Load / Save Full Index", "Yes");
    EXPECT_EQ(OpenResult(*source, writer.Path()), "");
    EXPECT_TRUE(source->BuildIndex(false, progress, &rewrite));
    return rewrite.done;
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
