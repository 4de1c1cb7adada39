#include "app/LogFileCheck.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

TEST(LogFileCheck, AnotherFileOrAShorterOneIsReplacedAndGrowthIsMeasuredFromTheLastCheck)
{
    struct Case {
        const char* name;
        std::function<void(LogFileWriter&)> change;
        LogFileChange expected;
        // What a second check finds without further change.
        LogFileChange then;
    };
    const Case cases[] = {
        {"unchanged", [](LogFileWriter&) {}, LogFileChange::Same, LogFileChange::Same},
        {"grown", [](LogFileWriter& log) { log.Append("more\n"); }, LogFileChange::Same, LogFileChange::Same},
        {"truncated", [](LogFileWriter& log) { log.Truncate(3); }, LogFileChange::Replaced, LogFileChange::Replaced},
        {"rewritten in place to no less than its old size: not seen",
         [](LogFileWriter& log) { log.Truncate(0).Append("0123456789"); }, LogFileChange::Same, LogFileChange::Same},
        {"replaced by a longer file", [](LogFileWriter& log) { log.Replace("a longer new file\n"); },
         LogFileChange::Replaced, LogFileChange::Replaced},
        {"removed", [](LogFileWriter& log) { log.Remove(); }, LogFileChange::Missing, LogFileChange::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        LogFileWriter log(folder / "app.log");
        log.Append("0123456789");
        LogFileIdentity seen = ReadLogFileIdentity(log.Path());
        ASSERT_TRUE(seen.known);
        c.change(log);
        EXPECT_EQ(CheckLogFile(log.Path(), seen), c.expected);
        EXPECT_EQ(CheckLogFile(log.Path(), seen), c.then);
    }
}

TEST(LogFileCheck, AnIdentityNotKnownTakesTheFileFound)
{
    TempFolder folder;
    LogFileWriter log(folder / "app.log");
    log.Append("0123456789");
    LogFileIdentity seen = ReadLogFileIdentity(folder / "missing.log");
    EXPECT_FALSE(seen.known);
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);
    EXPECT_TRUE(seen.known);
    EXPECT_EQ(seen.size, 10u);
    log.Truncate(4);
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Replaced);
}
