/*
 * Tests the index of entry offsets and the stream that keeps it with a log. OffsetIndex is driven
 * directly first, then saved and loaded, with StreamWords and PutStream reading and forging the
 * raw 32-bit words. The last tests go through TxtLog, where BuildIndex loads the stream, scans
 * what follows it and saves only after a large enough gain. A forged stream that differs from a
 * scan reveals which of the two supplied the entries.
 */
#include "formats/IndexStream.h"
#include "formats/OffsetIndex.h"
#include "formats/TxtLog.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/StreamStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

// A stream that cannot be opened gives an empty vector, which the tests read as nothing saved.
std::vector<std::uint32_t> StreamWords(const std::string& log)
{
    platform::StreamReader r;
    if (!r.Open(log, kIndexStreamName))
        return {};
    std::vector<std::uint32_t> words(r.Size() / 4);
    r.Read(words.data(), words.size() * 4);
    return words;
}

// A failed ASSERT returns only from this helper, so the calling test goes on. The extra zero bytes
// let a stream end in the middle of a word.
void PutStream(const std::string& log, const std::vector<std::uint32_t>& words, std::size_t extraBytes = 0)
{
    platform::StreamWriter w;
    ASSERT_TRUE(w.Create(log, kIndexStreamName));
    ASSERT_TRUE(w.Write(words.data(), words.size() * 4));
    const std::string extra(extraBytes, '\0');
    ASSERT_TRUE(w.Write(extra.data(), extra.size()));
    ASSERT_TRUE(w.Commit());
}

class IndexStreamTest : public ::testing::Test {
protected:
    // Must stay ahead of writer, which takes its path from folder while the members are built in
    // order.
    TempFolder folder;
    LogFileWriter writer{folder / "big.log"};
    CriticalSection section;
};

} // namespace

TEST(OffsetIndex, KeepsFourBytesAnEntryAndCrossesFourGibibyteBoundaries)
{
    OffsetIndex index;
    EXPECT_TRUE(index.Empty());
    ASSERT_TRUE(index.Reserve(10));
    EXPECT_GE(index.Capacity(), 10u);
    const std::uint64_t G4 = std::uint64_t{1} << 32;
    const std::vector<std::uint64_t> offsets = {0, 100, G4 - 1, G4, G4 + 5, 3 * G4 + 7, 3 * G4 + 8, 40 * G4};
    for (std::uint64_t o : offsets)
        ASSERT_TRUE(index.PushBack(o));
    ASSERT_EQ(index.Size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(index[i], offsets[i]) << i;
    EXPECT_EQ(index.Back(), 40 * G4);
    // Entry 3 is the first at 4 GiB, entry 5 the first at 8 and at 12 GiB, entry 7 beyond.
    const std::vector<std::uint32_t> crossings = {3, 5, 5};
    EXPECT_EQ(std::vector<std::uint32_t>(index.Crossings().begin(), index.Crossings().begin() + 3), crossings);
    // The last offset, 40 * G4, passes 40 boundaries; the 37 crossings after the first three all
    // name entry 7.
    EXPECT_EQ(index.Crossings().size(), 40u);

    // Appended in runs, within a segment and across boundaries, the same offsets make the same
    // index.
    OffsetIndex runs;
    ASSERT_TRUE(runs.Append(offsets.data(), 2));
    // This run goes from G4 - 1 to 3 * G4 + 7, so a single call has to record three crossings.
    ASSERT_TRUE(runs.Append(offsets.data() + 2, 4));
    ASSERT_TRUE(runs.Append(offsets.data() + 6, 2));
    ASSERT_TRUE(runs.Append(nullptr, 0));
    const std::uint64_t more[] = {40 * G4 + 1, 40 * G4 + 2};
    ASSERT_TRUE(runs.Append(more, 2));
    ASSERT_EQ(runs.Size(), offsets.size() + 2);
    for (std::size_t i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(runs[i], offsets[i]) << i;
    EXPECT_EQ(runs.Back(), 40 * G4 + 2);
    EXPECT_EQ(runs.Crossings(), index.Crossings());

    // Growing in place keeps what is there.
    for (std::uint64_t i = 1; i <= 3000000; ++i)
        ASSERT_TRUE(index.PushBack(40 * G4 + i));
    EXPECT_EQ(index[2], G4 - 1);
    EXPECT_EQ(index.Back(), 40 * G4 + 3000000);
    EXPECT_LT(index.Capacity(), 2 * index.Size()) << "4 bytes an entry, reserved in large steps";
    index.Clear();
    EXPECT_TRUE(index.Empty());
    EXPECT_TRUE(index.Crossings().empty());
}

TEST_F(IndexStreamTest, TheStreamHasTheMagicTheCountAndTheOffsets)
{
    writer.Append("a\nbb\nccc\n");
    OffsetIndex index;
    for (std::uint64_t o : {0, 2, 5})
        index.PushBack(o);
    ASSERT_TRUE(SaveIndexStream(writer.Path(), index, section));
    EXPECT_EQ(StreamWords(writer.Path()), (std::vector<std::uint32_t>{0x20041124, 3, 0, 2, 5}));

    OffsetIndex loaded;
    ASSERT_TRUE(LoadIndexStream(writer.Path(), loaded, 9));
    ASSERT_EQ(loaded.Size(), 3u);
    EXPECT_EQ(loaded[2], 5u);

    OffsetIndex empty;
    EXPECT_FALSE(SaveIndexStream(writer.Path(), empty, section)) << "an empty index is not saved";
    EXPECT_FALSE(SaveIndexStream("\\\\server\\share\\x.log", index, section)) << "network paths are never written";
}

TEST_F(IndexStreamTest, AnIndexBeyondFourGibibytesHasItsOwnMagic)
{
    writer.Append("x\n");
    OffsetIndex index;
    const std::uint64_t G4 = std::uint64_t{1} << 32;
    for (std::uint64_t o : {std::uint64_t{0}, G4 - 2, G4 + 1, 2 * G4 + 3})
        index.PushBack(o);
    ASSERT_TRUE(SaveIndexStream(writer.Path(), index, section));
    // After the magic come the entry count 4, the crossing count 2, the crossings 2 and 3, then
    // the low 32 bits of the four offsets. An entry's high part is the number of crossings at or
    // below its position: entry 3 has both, which gives 2 * G4 + 3.
    EXPECT_EQ(StreamWords(writer.Path()), (std::vector<std::uint32_t>{0x20041164, 4, 2, 2, 3, 0, 0xFFFFFFFE, 1, 3}));
    OffsetIndex loaded;
    // The limit is the size passed in, not that of the file, which holds two bytes here. Offsets
    // must lie below it, so 2 * G4 + 3 is refused as a size further down.
    ASSERT_TRUE(LoadIndexStream(writer.Path(), loaded, 3 * G4));
    ASSERT_EQ(loaded.Size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(loaded[i], index[i]);
    EXPECT_FALSE(LoadIndexStream(writer.Path(), loaded, 2 * G4 + 3)) << "an offset at the file size";
}

TEST_F(IndexStreamTest, OnlyAWholeConsistentStreamOfThisFileIsUsed)
{
    writer.Append(std::string(100, 'x'));
    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;
        std::size_t extraBytes;
        bool loads;
        std::size_t count;
    };
    // The loads below pass a size of 100, so 99 is the largest offset accepted. The count must
    // match the stream's length exactly, and offsets must strictly increase.
    const Case cases[] = {
        {"sound", {0x20041124, 3, 0, 10, 99}, 0, true, 3},
        {"no offsets", {0x20041124, 0}, 0, true, 0},
        {"wrong magic", {0x20041125, 3, 0, 10, 99}, 0, false, 0},
        {"shorter than its count", {0x20041124, 4, 0, 10, 99}, 0, false, 0},
        {"longer than its count", {0x20041124, 2, 0, 10, 99}, 0, false, 0},
        {"a partial offset", {0x20041124, 3, 0, 10, 99}, 2, false, 0},
        {"header cut short", {0x20041124}, 0, false, 0},
        {"offsets not increasing", {0x20041124, 3, 0, 10, 10}, 0, false, 0},
        {"an offset beyond the file", {0x20041124, 3, 0, 10, 100}, 0, false, 0},
        {"wide form, crossing beyond the count", {0x20041164, 1, 1, 5, 0}, 0, false, 0},
    };
    for (const Case& c : cases) {
        PutStream(writer.Path(), c.words, c.extraBytes);
        for (bool fresh : {true, false}) {
            OffsetIndex index;
            if (!fresh)
                index.PushBack(7); // replaced or emptied by the load
            EXPECT_EQ(LoadIndexStream(writer.Path(), index, 100), c.loads) << c.name << (fresh ? ", fresh index" : "");
            if (c.loads) {
                EXPECT_EQ(index.Size(), c.count) << c.name;
            }
        }
    }
    // These offsets would fit in the new 200 bytes, so the refusal comes from the file having been
    // replaced.
    PutStream(writer.Path(), {0x20041124, 3, 0, 10, 99});
    writer.Replace(std::string(200, 'y'));
    OffsetIndex index;
    EXPECT_FALSE(LoadIndexStream(writer.Path(), index, 200)) << "a stream of the file that was there before";
}

TEST_F(IndexStreamTest, TheTextSourceSavesLargeGainsAndLoadsThemOnReopen)
{
    writer.AppendLines(0x19000 + 1, "entry ");
    std::uint64_t size;
    {
        // This build has to come first: its save also leaves the record naming the text source,
        // without which the stream forged below would be passed over and the file scanned.
        TxtLog log;
        ASSERT_EQ(log.Open(writer.Path().c_str()), nullptr);
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        const std::vector<std::uint32_t> words = StreamWords(writer.Path());
        ASSERT_EQ(words.size(), 2u + 0x19001);
        EXPECT_EQ(words[0], 0x20041124u);
        EXPECT_EQ(words[1], 0x19001u);
        EXPECT_EQ(words[3], 8u); // "entry 0\n"
        // Holds the start of the last line, not the length of the file. Forged as the second
        // entry, it leaves no further line to scan, hence the count of 2.
        size = std::stoull(std::to_string(words.back()));
    }
    // A stream that differs from what a scan would find shows that the stream was used.
    PutStream(writer.Path(), {0x20041124, 2, 0, static_cast<std::uint32_t>(size)});
    {
        TxtLog log;
        ASSERT_EQ(log.Open(writer.Path().c_str()), nullptr);
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        EXPECT_EQ(log.GetEntryCount(), 2u) << "loaded, then continued after the last loaded line";
        log.SetOptionValue(0, "No");
        // This scan gains enough entries to be saved if the option were on, so the four words left
        // in the stream show that saving is off too.
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        EXPECT_EQ(log.GetEntryCount(), 0x19001u) << "with the option off the stream is not read";
        EXPECT_EQ(StreamWords(writer.Path()).size(), 4u) << "nor written";
    }
}

TEST_F(IndexStreamTest, SmallGainsLeaveTheStreamAsItWas)
{
    writer.AppendLines(0x19000, "entry ");
    TxtLog log;
    ASSERT_EQ(log.Open(writer.Path().c_str()), nullptr);
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    EXPECT_TRUE(StreamWords(writer.Path()).empty()) << "exactly 102,400 new entries are not saved";

    writer.AppendLines(0x19001, "more ");
    ASSERT_EQ(log.Reopen(writer.Path().c_str()), nullptr);
    // The gain is 102,401 entries over those already held, and the whole index is written: 2
    // header words and 204,801 offsets.
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(StreamWords(writer.Path()).size(), 2u + 2 * 0x19000 + 1) << "an incremental build saves too";

    writer.AppendLines(100, "few ");
    ASSERT_EQ(log.Open(writer.Path().c_str()), nullptr);
    // The gain counts from the loaded stream: 204,801 entries are loaded and 100 scanned, too few
    // to save again.
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 2u * 0x19000 + 101);
    EXPECT_EQ(StreamWords(writer.Path()).size(), 2u + 2 * 0x19000 + 1) << "the loaded stream plus 100";
}

TEST_F(IndexStreamTest, AStoppedBuildStillSavesWhatItIndexed)
{
    writer.AppendLines(400000, "entry ");
    TxtLog log;
    ASSERT_EQ(log.Open(writer.Path().c_str()), nullptr);
    int calls = 0;
    // Returning 1 lets the build go on and 0 stops it, here at the third call.
    auto stopLate = [](int percent, unsigned, void* context) { return ++*static_cast<int*>(context) < 3 ? 1 : 0; };
    // A stopped build still returns true. It must have passed 102,400 entries by then, or no
    // stream would exist to compare with the count.
    ASSERT_TRUE(log.BuildIndex(false, stopLate, &calls));
    const unsigned count = log.GetEntryCount();
    EXPECT_LT(count, 400000u);
    EXPECT_GT(count, 0x19000u);
    const auto words = StreamWords(writer.Path());
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[1], count);
}
