#include "app/LogFileCheck.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/PreadFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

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

namespace {

std::string Lines(const std::string& prefix, int count, int first = 0)
{
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}

} // namespace

// Once the index is noted, the file is also known by its first bytes and by those just before
// its last indexed entry: a file written again in place is found however long it grows, while
// anything at or after that entry may change (the last line is still being written). The build
// takes them as it ends, so a change before its end is handled is found the same way.
TEST(LogFileCheck, ContentsBeforeTheLastIndexedEntryTellARewriteFromGrowth)
{
    // The index's last entry begins at the last line.
    const std::string old = Lines("old line number ", 300, 1000);
    const std::uint64_t lastEntry = old.rfind('\n', old.size() - 2) + 1;
    struct Case {
        const char* name;
        std::function<void(LogFileWriter&)> change;
        LogFileChange expected;
    };
    const Case cases[] = {
        {"grown by whole lines", [](LogFileWriter& log) { log.Append(Lines("new line ", 50)); }, LogFileChange::Same},
        {"grown by a partial line", [](LogFileWriter& log) { log.Append("a line not yet end"); }, LogFileChange::Same},
        {"the last line written again",
         [&](LogFileWriter& log) { log.Truncate(lastEntry).Append("another last line, longer\n"); },
         LogFileChange::Same},
        {"truncated to nothing and written again, longer",
         [](LogFileWriter& log) { log.Truncate(0).Append(Lines("truncated and rewritten longer than before ", 400)); },
         LogFileChange::Replaced},
        {"the same first bytes, other bytes before the last entry",
         [&](LogFileWriter& log) {
             std::string text = old;
             text[lastEntry - 5] = 'X';
             log.Rewrite(text + Lines("more ", 10));
         },
         LogFileChange::Replaced},
        {"other first bytes, the same bytes before the last entry",
         [&](LogFileWriter& log) {
             std::string text = old;
             text[7] = 'X';
             log.Rewrite(text);
         },
         LogFileChange::Replaced},
        {"the same bytes written again", [&](LogFileWriter& log) { log.Rewrite(old + "grown\n"); },
         LogFileChange::Same},
        {"cut keeping the first bytes, grown past its old size",
         [](LogFileWriter& log) { log.Truncate(5000).Append(Lines("new line ", 400)); }, LogFileChange::Replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        LogFileWriter log(folder / "app.log");
        log.Append(old);
        const LogFileIdentity opened = ReadLogFileIdentity(log.Path());
        LogFileIdentity seen = opened;
        NoteIndexedContent(log.Path(), 0, lastEntry, seen);
        ASSERT_EQ(seen.content.state, LogFileContent::State::Known);
        // The same contents taken by the build as it ended, its end handled after the change.
        IndexedContent built;
        {
            platform::PreadFile file;
            ASSERT_TRUE(file.Open(log.Path()));
            ASSERT_EQ(TakeIndexedContent(file, 0, lastEntry, built), DigestRead::Whole);
        }
        c.change(log);
        EXPECT_EQ(CheckLogFile(log.Path(), seen), c.expected);
        LogFileIdentity late = opened;
        NoteIndexedContent(log.Path(), built, DigestRead::Whole, late);
        EXPECT_EQ(CheckLogFile(log.Path(), late), c.expected) << "noted late";
    }
}

TEST(LogFileCheck, AFileSmallerThanTheDigestsIsKnownByAllItsIndexedBytes)
{
    TempFolder folder;
    LogFileWriter log(folder / "small.log");
    log.Append("a\nb\nc\n");
    LogFileIdentity seen = ReadLogFileIdentity(log.Path());
    NoteIndexedContent(log.Path(), 0, 4, seen);
    EXPECT_EQ(seen.content.head.end, 4u);
    EXPECT_EQ(seen.content.tail.begin, 0u);
    log.Append("d\n");
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);
    // One byte below the last entry, in a file longer than before.
    log.Rewrite("a\nB\nc\nd\ne\n");
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Replaced);

    // Nothing before the only entry: nothing to compare, and nothing the index could get wrong.
    log.Rewrite("one line\n");
    seen = ReadLogFileIdentity(log.Path());
    NoteIndexedContent(log.Path(), 0, 0, seen);
    log.Rewrite("one line written again, longer\n");
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);
}

// A file header whose fields its writer updates in place lies before the bytes the index rests
// on: it may change, the entries after it may not.
TEST(LogFileCheck, AHeaderBeforeTheIndexedBytesMayChangeInPlace)
{
    TempFolder folder;
    LogFileWriter log(folder / "trace.bin");
    const std::string header = "HEAD newest=0001\n";
    const std::string entries = Lines("entry ", 500);
    log.Append(header + entries);
    LogFileIdentity seen = ReadLogFileIdentity(log.Path());
    const std::uint64_t last = header.size() + entries.rfind('\n', entries.size() - 2) + 1;
    NoteIndexedContent(log.Path(), header.size(), last, seen);
    EXPECT_EQ(seen.content.head.begin, header.size());
    EXPECT_EQ(seen.content.head.end, header.size() + kLogFileDigestBytes);

    log.Rewrite("HEAD newest=0502\n" + entries + Lines("entry ", 2, 500));
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);
    std::string other = entries;
    other[3] = 'X';
    log.Rewrite("HEAD newest=0502\n" + other + Lines("entry ", 2, 500));
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Replaced);
}

// Each build that grows the index notes where it ends now; the bytes noted before must still be
// there, or the build read past them into other contents.
TEST(LogFileCheck, ANoteFollowsGrowthAndLosesTheContentsWhenTheyChangedMeanwhile)
{
    TempFolder folder;
    LogFileWriter log(folder / "app.log");
    log.Append(Lines("first part ", 500));
    LogFileIdentity seen = ReadLogFileIdentity(log.Path());
    NoteIndexedContent(log.Path(), 0, 5000, seen);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        log.Append(Lines("grown ", 400));
        ASSERT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);
        const std::uint64_t end = ReadLogFileIdentity(log.Path()).size - 10;
        NoteIndexedContent(log.Path(), 0, end, seen);
        ASSERT_EQ(seen.content.state, LogFileContent::State::Known);
        EXPECT_EQ(seen.content.tail.end, end);
        EXPECT_EQ(seen.content.tail.begin, end - kLogFileDigestBytes);
        EXPECT_EQ(seen.content.head.end, kLogFileDigestBytes);
    }

    // Written again from the start after the check and before the build's note.
    ASSERT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);
    log.Truncate(0).Append(Lines("rewritten while the index grew ", 2000));
    NoteIndexedContent(log.Path(), 0, 40000, seen);
    EXPECT_EQ(seen.content.state, LogFileContent::State::Lost);
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Replaced);
    // It stays lost until the file is taken again from its start.
    NoteIndexedContent(log.Path(), 0, 100, seen);
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Replaced);
    seen = ReadLogFileIdentity(log.Path());
    NoteIndexedContent(log.Path(), 0, 40000, seen);
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);

    // An index that ends past the file's end (it shrank after the build).
    log.Truncate(30000);
    LogFileIdentity past = ReadLogFileIdentity(log.Path());
    NoteIndexedContent(log.Path(), 0, 40000, past);
    EXPECT_EQ(past.content.state, LogFileContent::State::Lost);
    EXPECT_EQ(CheckLogFile(log.Path(), past), LogFileChange::Replaced);
}

// A writer appends, in pieces that cut lines, while the check and the note run as the auto
// refresh runs them: no state of plain growth looks like a rewrite.
TEST(LogFileCheck, AWriterAppendingMeanwhileIsNeverTakenForARewrite)
{
    TempFolder folder;
    LogFileWriter log(folder / "busy.log");
    log.Append(Lines("2024-05-01 13:00:00.000 INFO start ", 200));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            const std::string line = "2024-05-01 13:00:00.000 INFO written while checked " + std::to_string(i) + "\n";
            const std::size_t cut = static_cast<std::size_t>(i) % line.size();
            log.Append(line.substr(0, cut));
            log.Append(line.substr(cut));
        }
        done = true;
    });
    LogFileIdentity seen = ReadLogFileIdentity(log.Path());
    int rounds = 0;
    bool same = true;
    while (same && (!done || rounds < 2)) {
        // What an index build may have reached: the file's size when it looked.
        const std::uint64_t indexed = ReadLogFileIdentity(log.Path()).size;
        same = CheckLogFile(log.Path(), seen) == LogFileChange::Same;
        NoteIndexedContent(log.Path(), 0, indexed, seen);
        same = same && seen.content.state == LogFileContent::State::Known;
        ++rounds;
    }
    writer.join();
    EXPECT_TRUE(same) << "after " << rounds << " rounds";
    EXPECT_EQ(CheckLogFile(log.Path(), seen), LogFileChange::Same);
}

// The first bytes the index will rest on are taken when the file is opened: a file written
// again while the first build runs is found when the build ends, and by a check before that;
// growth meanwhile, and a header updated in place before those bytes, are not a rewrite.
TEST(LogFileCheck, TheFirstBytesTakenAtTheOpenTellARewriteWhileTheFirstBuildRuns)
{
    const std::string header = "HEAD newest=0001\n";
    const std::string old = Lines("old line number ", 300, 1000);
    struct Case {
        const char* name;
        // Where the indexed bytes begin: the file's start, or after a header updated in place.
        std::uint64_t begin;
        std::function<void(LogFileWriter&)> change;
        LogFileChange expected;
    };
    const Case cases[] = {
        {"unchanged", 0, [](LogFileWriter&) {}, LogFileChange::Same},
        {"grown", 0, [](LogFileWriter& log) { log.Append(Lines("grown ", 50)); }, LogFileChange::Same},
        {"truncated to nothing and written again, longer", 0,
         [](LogFileWriter& log) { log.Truncate(0).Append(Lines("written again while indexed, longer ", 400)); },
         LogFileChange::Replaced},
        {"the header updated in place", header.size(),
         [&](LogFileWriter& log) { log.Rewrite("HEAD newest=0302\n" + old + Lines("grown ", 2)); },
         LogFileChange::Same},
        {"written again after the header", header.size(),
         [&](LogFileWriter& log) { log.Rewrite(header + Lines("other line number ", 400)); }, LogFileChange::Replaced},
    };
    for (const Case& c : cases) {
        for (const bool beforeTheNote : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (beforeTheNote ? ", checked before the build ended" : ""));
            TempFolder folder;
            LogFileWriter log(folder / "app.log");
            log.Append(c.begin ? header + old : old);
            LogFileIdentity seen = ReadLogFileIdentity(log.Path());
            NoteOpenedContent(log.Path(), c.begin, seen);
            ASSERT_EQ(seen.content.state, LogFileContent::State::Known);
            // The build read the old contents up to their last line.
            const std::uint64_t lastEntry = c.begin + old.rfind('\n', old.size() - 2) + 1;
            c.change(log);
            if (beforeTheNote) {
                EXPECT_EQ(CheckLogFile(log.Path(), seen), c.expected);
            }
            NoteIndexedContent(log.Path(), c.begin, lastEntry, seen);
            EXPECT_EQ(CheckLogFile(log.Path(), seen), c.expected);
        }
    }
}
