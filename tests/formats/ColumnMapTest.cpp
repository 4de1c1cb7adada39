#include "formats/ColumnMap.h"

#include "helpers/StubLogSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the type name, the columns and the message column matter to a column map.
class ColumnSource : public StubLogSource {
public:
    ColumnSource(std::string typeName, std::vector<std::string> columns, int messageColumn)
        : typeName_(std::move(typeName)), columns_(std::move(columns)), messageColumn_(messageColumn)
    {
    }

    const char* GetTypeName() override { return typeName_.c_str(); }
    int GetColumnCount() override { return static_cast<int>(columns_.size()); }
    const char* GetColumnName(int i) override { return columns_.at(static_cast<std::size_t>(i)).c_str(); }
    int GetMessageColumn() override { return messageColumn_; }

    void DeleteEntry(LogEntry*) override {}
    int GetEntryTypeCount() override { return 0; }
    const char* GetEntryTypeName(int) override { return ""; }
    int CountEntriesOfType(int) override { return 0; }

private:
    std::string typeName_;
    std::vector<std::string> columns_;
    int messageColumn_;
};

} // namespace

TEST(ColumnMap, ResolvesStoredNamesAndIndexesAgainstTheOpenSource)
{
    ColumnSource tsv("Tab Separated Values", {"Date", "Time", "Message", "Time", "Level"}, 2);
    ColumnSource text("Text File", {"Line"}, 0);
    ColumnSource vendor("QORV.qorvlog", {"Message", "Thread", "Time", "Topic"}, 0);
    ColumnSource rarivi("QORV.Rarivi", {"Message"}, 0);

    struct Case {
        const char* what;
        ColumnSource* source;
        std::string name;
        int index;
        int expected;
        std::string expectedName;
    };
    const Case cases[] = {
        {"a known name wins over the stored index", &tsv, "Level", 0, 4, "Level"},
        {"the first of two equal names counts", &tsv, "Time", 9, 1, "Time"},
        {"an empty name is filled from the source", &tsv, "", 3, 1, "Time"},
        {"an unknown name keeps its index", &tsv, "Gone", 3, 3, "Gone"},
        {"an unknown name without index takes the message column", &tsv, "Gone", -1, 2, "Message"},
        {"an empty name without index takes the message column", &tsv, "", -1, 2, "Message"},
        {"an index beyond the columns is named unknown", &text, "", 20, 20, "[UNKNOWN 20]"},
        {"the vendor's usual name", &vendor, "", 3, 3, "Topic"},
        {"the vendor's name of a column the source lacks", &vendor, "", 14, 14, "Ctx Attrib 8"},
        {"beyond the vendor's names", &vendor, "", 15, 15, "[UNKNOWN 15]"},
        {"the vendor's names for its text exports too", &rarivi, "", 2, 2, "Time"},
    };
    for (const Case& c : cases) {
        ColumnMap map(c.source);
        std::string name = c.name;
        EXPECT_EQ(map.Resolve(name, c.index), c.expected) << c.what;
        EXPECT_EQ(name, c.expectedName) << c.what;
    }
}
