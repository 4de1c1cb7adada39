// Reading a run of lines at once gives exactly what reading them one by one gives.

#include "formats/TxtLog.h"
#include "formats/TxtLogEntry.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ReadOneByOne(TxtLog& log, unsigned first, unsigned count)
{
    std::vector<std::string> texts;
    for (unsigned i = 0; i < count; ++i) {
        std::unique_ptr<LogEntry> entry(log.CreateEntry());
        log.ReadEntry(first + i, entry.get(), -1);
        texts.push_back(std::string(entry->GetColumnText(0)) + "#" + entry->GetColumnText(2));
    }
    return texts;
}

std::vector<std::string> ReadAtOnce(TxtLog& log, unsigned first, unsigned count)
{
    std::vector<std::unique_ptr<LogEntry>> owned;
    std::vector<LogEntry*> entries;
    for (unsigned i = 0; i < count; ++i) {
        owned.emplace_back(log.CreateEntry());
        // Stale text from an earlier use must go.
        static_cast<TxtLogEntry*>(owned.back().get())->Text() = "stale";
        entries.push_back(owned.back().get());
    }
    log.ReadEntries(first, count, entries.data(), -1);
    std::vector<std::string> texts;
    for (LogEntry* entry : entries)
        texts.push_back(std::string(entry->GetColumnText(0)) + "#" + entry->GetColumnText(2));
    return texts;
}

TEST(TxtLogBatchRead, RunsEqualSingleReads)
{
    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter writer(folder / "log.txt");
    writer.Append("first\r\nsecond\twith tab\n\nfourth\r\r\nfifth\nno end");
    TxtLog log;
    log.SetOptionValue(0, "No");
    ASSERT_FALSE(log.Open(writer.Path().c_str()) && *log.Open(writer.Path().c_str()));
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(log.GetEntryCount(), 6u);

    for (unsigned first = 0; first < 6; ++first) {
        for (unsigned count = 1; first + count <= 6; ++count) {
            SCOPED_TRACE(std::to_string(first) + "+" + std::to_string(count));
            EXPECT_EQ(ReadAtOnce(log, first, count), ReadOneByOne(log, first, count));
        }
    }
    // Beyond the end: the entries are emptied as a single read empties them.
    auto beyond = ReadAtOnce(log, 5, 3);
    EXPECT_EQ(beyond, ReadOneByOne(log, 5, 3));
    EXPECT_EQ(beyond[0], "no end#5");
    EXPECT_EQ(beyond[1].substr(0, 1), "#");

    // The file shrank under the index: what can no longer be read is empty, never stale.
    writer.Truncate(10);
    auto shrunk = ReadAtOnce(log, 0, 4);
    EXPECT_EQ(shrunk, ReadOneByOne(log, 0, 4));
    EXPECT_EQ(shrunk[0], "first#0");
    EXPECT_EQ(shrunk[2].substr(0, 1), "#");
}

} // namespace

#include "formats/TsvLog.h"
#include "formats/W3CExtendedLog.h"

namespace {

// Every column of each entry, read at once and one by one.
template <class Source>
void ExpectRunsEqualSingleReads(Source& log)
{
    const unsigned total = log.GetEntryCount();
    const int columns = log.GetColumnCount();
    auto text = [&](LogEntry* entry) {
        std::string row;
        for (int c = 0; c < columns; ++c)
            row += std::string(entry->GetColumnText(c)) + "|";
        return row;
    };
    for (unsigned first = 0; first < total; ++first) {
        for (unsigned count = 1; first + count <= total + 1; ++count) {
            std::vector<std::unique_ptr<LogEntry, std::function<void(LogEntry*)>>> owned;
            std::vector<LogEntry*> entries;
            for (unsigned i = 0; i < count; ++i) {
                owned.emplace_back(log.CreateEntry(), [&log](LogEntry* e) { log.DeleteEntry(e); });
                entries.push_back(owned.back().get());
            }
            log.ReadEntries(first, count, entries.data(), -1);
            for (unsigned i = 0; i < count; ++i) {
                std::unique_ptr<LogEntry, std::function<void(LogEntry*)>> single(
                    log.CreateEntry(), [&log](LogEntry* e) { log.DeleteEntry(e); });
                log.ReadEntry(first + i, single.get(), -1);
                EXPECT_EQ(text(entries[i]), text(single.get())) << first << "+" << i;
            }
        }
    }
}

TEST(RowBatchRead, RunsEqualSingleReads)
{
    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter tsv(folder / "log.tsv");
    tsv.Append("id\ttext\tmore\n1\thello\tx\n2\t\t\r\n3\tlong text here\tz\n4\tlast");
    TsvLog tsvLog;
    ASSERT_FALSE(tsvLog.Open(tsv.Path().c_str()) && *tsvLog.Open(tsv.Path().c_str()));
    ASSERT_TRUE(tsvLog.BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(tsvLog.GetEntryCount(), 4u);
    ExpectRunsEqualSingleReads(tsvLog);

    testhelpers::LogFileWriter w3c(folder / "web.log");
    w3c.Append("#Fields: date time cs-method\r\n2024-03-05 10:00:00 GET\r\n#Date: x\r\n2024-03-05 10:00:01 POST\r\n"
               "2024-03-05 10:00:02 HEAD\r\n");
    W3CExtendedLog w3cLog;
    ASSERT_FALSE(w3cLog.Open(w3c.Path().c_str()) && *w3cLog.Open(w3c.Path().c_str()));
    ASSERT_TRUE(w3cLog.BuildIndex(false, nullptr, nullptr));
    ASSERT_GE(w3cLog.GetEntryCount(), 3u);
    ExpectRunsEqualSingleReads(w3cLog);
}

} // namespace
