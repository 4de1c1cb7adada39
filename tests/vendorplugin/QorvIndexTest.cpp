// The index of vendor logs: scans, the saved stream, the vendor's own index file, growth,
// cancelling, corrupt lines and readers on other threads.

#include "QorvTestSupport.h"
#include "platform/Guid.h"
#include "platform/StreamStore.h"

#include <atomic>
#include <thread>

using namespace testqorv;
using qorvtest::OpenLog;

namespace {

const char kUuid[] = "00112233-4455-6677-8899-aabbccddeeff";

Message Note(const std::string& message, std::uint8_t typeByte = kNote)
{
    Message m;
    m.typeByte = typeByte;
    m.message3.text = message;
    m.function3.text = "F";
    m.file3.text = "f.cpp";
    return m;
}

// A log of count message lines, every tenth a warning; offsets receives each line's offset.
std::string ManyLines(std::uint32_t count, std::vector<std::uint32_t>* offsets = nullptr)
{
    LogFile log(3, 0, {{"UUID", kUuid}});
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = log.Add(Note("line " + std::to_string(i), i % 10 ? kNote : kWarning));
        if (offsets)
            offsets->push_back(offset);
    }
    return log.Bytes();
}

std::uint32_t StreamCount(const std::string& path)
{
    platform::StreamReader stream;
    std::uint8_t head[8] = {};
    if (!stream.Open(path, QORVLog::kIndexStreamName) || stream.Read(head, 8) != 8)
        return 0;
    return head[4] | head[5] << 8 | head[6] << 16 | static_cast<std::uint32_t>(head[7]) << 24;
}

std::string GuidBytesText()
{
    GuidBytes guid;
    ParseGuid(kUuid, guid);
    return std::string(guid.begin(), guid.end());
}

} // namespace

TEST(QorvIndex, ScanCountsTypesAndSavesLargeIndexes)
{
    {
        OpenLog open(ManyLines(100000));
        EXPECT_EQ(open.source->GetEntryCount(), 100000u);
        EXPECT_EQ(open.source->CountEntriesOfType(3), 10000);
        EXPECT_EQ(open.source->CountEntriesOfType(2), 90000);
        EXPECT_EQ(open.source->CountEntriesOfType(4), 0);
        EXPECT_EQ(StreamCount(open.path), 0u);
        EXPECT_EQ(open.progress.back(), 100);
    }
    std::vector<std::uint32_t> offsets;
    std::string bytes = ManyLines(102401, &offsets);
    OpenLog open(bytes);
    EXPECT_EQ(StreamCount(open.path), 102401u);
    // A second source loads the stream and does not scan: a line spoilt since, away from the
    // first bytes and the last that the index's record holds digests of, is not seen.
    bytes[offsets[50005] + 7] ^= 0x10;
    testhelpers::TempFolder::Write(open.path, bytes);
    QORVLog again;
    ASSERT_EQ(again.Open(open.path.c_str()), nullptr);
    ASSERT_TRUE(again.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(again.GetEntryCount(), 102401u);
    EXPECT_EQ(again.CountEntriesOfType(3), 10241);
    std::unique_ptr<LogEntry> entry(again.CreateEntry());
    ASSERT_TRUE(again.ReadEntry(102399, entry.get(), -1));
    EXPECT_STREQ(entry->GetColumnText(0), "F: line 102399");
    again.DeleteEntry(entry.release());
}

TEST(QorvIndex, StreamThatDoesNotFitIsIgnored)
{
    const std::string bytes = ManyLines(102401);
    OpenLog open(bytes);
    ASSERT_EQ(StreamCount(open.path), 102401u);
    struct Fault {
        std::size_t at;
        std::uint32_t value;
    };
    // N beyond the stream, offsets out of order, an offset beyond the file, a type counted more
    // often than lines were.
    for (const Fault fault : {Fault{4, 0x7FFFFFFF}, Fault{84 + 4 * 5, 30}, Fault{84 + 4 * 102400, 0x7FFFFFF0},
                              Fault{16 + 4 * 3, 0x7FFFFFF0}}) {
        platform::StreamReader reader;
        ASSERT_TRUE(reader.Open(open.path, QORVLog::kIndexStreamName));
        std::string stream(reader.Size(), '\0');
        reader.Read(stream.data(), stream.size());
        reader.Close();
        for (int i = 0; i < 4; ++i)
            stream[fault.at + i] = static_cast<char>(fault.value >> (8 * i));
        platform::StreamWriter writer;
        ASSERT_TRUE(writer.Create(open.path, QORVLog::kIndexStreamName));
        writer.Write(stream.data(), stream.size());
        ASSERT_TRUE(writer.Commit());

        QORVLog source;
        ASSERT_EQ(source.Open(open.path.c_str()), nullptr);
        ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
        EXPECT_EQ(source.GetEntryCount(), 102401u) << fault.at;
        EXPECT_EQ(source.CountEntriesOfType(3), 10241) << fault.at;
    }
}

TEST(QorvIndex, VendorIndexFileWithEnoughRecordsIsUsed)
{
    constexpr std::uint16_t kStride = 4;
    constexpr std::uint32_t kRecords = 1000;
    std::vector<std::uint32_t> offsets;
    const std::string bytes = ManyLines(4003, &offsets);
    auto records = [&](std::uint32_t n) {
        std::vector<IndexRecord> list;
        list.push_back({1, offsets[0], 0});
        for (std::uint32_t r = 1; r < n; ++r)
            list.push_back({r * kStride, offsets[r * kStride - 1], 0});
        return list;
    };
    {
        OpenLog open(bytes, false);
        testhelpers::TempFolder::Write(open.path + ".qorvlog_idx", IndexFile(GuidBytesText(), kStride, records(999)));
        ASSERT_TRUE(open.Build(false));
        EXPECT_FALSE(open.source->IndexFromVendorFile());
        EXPECT_EQ(open.source->CountEntriesOfType(3), 401);
    }
    OpenLog open(bytes, false);
    testhelpers::TempFolder::Write(open.path + ".qorvlog_idx", IndexFile(GuidBytesText(), kStride, records(kRecords)));
    ASSERT_TRUE(open.Build(false));
    EXPECT_TRUE(open.source->IndexFromVendorFile());
    EXPECT_EQ(open.source->GetEntryCount(), 4003u);
    EXPECT_EQ(StreamCount(open.path), 0u);
    // Counts are incomplete until every window was read: negated, never 0 for a type seen.
    EXPECT_LT(open.source->CountEntriesOfType(2), 0);
    EXPECT_EQ(open.Text(5), "F: line 5");
    EXPECT_EQ(open.Text(2), "F: line 2");
    for (unsigned i = 0; i < 4003; ++i)
        ASSERT_EQ(open.Text(i), (i % 10 ? "F: line " : "[Warning] F: line ") + std::to_string(i));
    EXPECT_EQ(open.source->CountEntriesOfType(3), 401);
    EXPECT_EQ(open.source->CountEntriesOfType(2), 3602);
}

TEST(QorvIndex, VendorIndexFileThatCannotBeThisLogsIsRefused)
{
    std::vector<std::uint32_t> offsets;
    const std::string bytes = ManyLines(1200, &offsets);
    struct Case {
        std::uint16_t stride;
        std::uint32_t entry;
        std::string guid;
        std::uint8_t version;
    };
    std::string otherGuid = GuidBytesText();
    otherGuid[0] ^= 1;
    // Stride 0, more lines than the log can hold, entry numbers 0 or beyond, another log, another version.
    const Case cases[] = {{0, 1, GuidBytesText(), 2},    {60000, 1, GuidBytesText(), 2}, {1, 0, GuidBytesText(), 2},
                          {1, 5000, GuidBytesText(), 2}, {1, 1, otherGuid, 2},           {1, 1, GuidBytesText(), 3}};
    for (const Case& c : cases) {
        std::vector<IndexRecord> records(1000, IndexRecord{c.entry, offsets[0], 0});
        OpenLog open(bytes, false);
        testhelpers::TempFolder::Write(open.path + ".qorvlog_idx", IndexFile(c.guid, c.stride, records, c.version));
        ASSERT_TRUE(open.Build(false));
        EXPECT_FALSE(open.source->IndexFromVendorFile()) << c.stride << "/" << c.entry;
        EXPECT_EQ(open.source->GetEntryCount(), 1200u);
    }
}

TEST(QorvIndex, CorruptLinesStopTheScan)
{
    struct Case {
        const char* what;
        std::uint32_t lengthWord;
    };
    const Case cases[] = {
        {"bad check", LengthWord(60) ^ 0x00100000u}, {"length 0", LengthWord(0)}, {"length 8", LengthWord(8)}};
    for (const Case& c : cases) {
        LogFile log(3);
        for (int i = 0; i < 10; ++i)
            log.Add(Note("x"));
        log.RawLine(kNote, std::string(51, '\0'), c.lengthWord);
        for (int i = 0; i < 5; ++i)
            log.Add(Note("y"));
        OpenLog open(log.Bytes());
        EXPECT_EQ(open.source->GetEntryCount(), 10u) << c.what;
        EXPECT_EQ(std::count(open.progress.begin(), open.progress.end(), -1), 1) << c.what;
    }
}

TEST(QorvIndex, MetadataChainsThatLoopAreNotFollowed)
{
    LogFile log(3);
    const std::uint32_t first = log.Context(0, "Thread", 5, "Thread Name");
    const std::uint32_t second = log.Context(1, "Two", 1, "Two");
    log.Add(Note("z"));
    std::string bytes = log.Bytes();
    // The older line links forward to the newer one, which links back: a loop.
    LogFile patched(3);
    patched.Raw() = bytes;
    patched.SetU32(first + 9 + 12, second);
    patched.SetMetadataHead(second);
    OpenLog open(patched.Bytes());
    EXPECT_EQ(open.source->GetEntryCount(), 3u);
    EXPECT_EQ(open.source->GetColumnCount(), 8);
}

TEST(QorvIndex, GrowthCancelAndReadersOnOtherThreads)
{
    LogFile log(3);
    for (int i = 0; i < 60000; ++i)
        log.Add(Note("first " + std::to_string(i)));
    OpenLog open(log.Bytes(), false);

    // Cancelled at the first report: the lines scanned so far stay.
    ASSERT_TRUE(open.source->BuildIndex(
        false, [](int, unsigned, void*) { return 0; }, nullptr));
    const unsigned partial = open.source->GetEntryCount();
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, 60000u);
    ASSERT_TRUE(open.Build(true));
    EXPECT_EQ(open.source->GetEntryCount(), 60000u);

    // An entry kept by the reader keeps its own texts while another thread reads and indexes.
    std::unique_ptr<QORVLogEntry> kept(static_cast<QORVLogEntry*>(open.source->CreateEntry()));
    Message named = Note("kept");
    named.file3.text = "dir/kept.cpp";
    for (int i = 0; i < 30000; ++i) {
        named.file3.text = "dir/grown" + std::to_string(i) + ".cpp";
        log.Add(named);
    }
    testhelpers::TempFolder::Write(open.path, log.Bytes());
    ASSERT_TRUE(open.source->ReadEntry(7, kept.get(), -1));
    const std::string file = kept->GetColumnText(4);
    EXPECT_EQ(file, "f.cpp");
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::unique_ptr<LogEntry> entry(open.source->CreateEntry());
        for (unsigned i = 0; !stop; i = (i + 7919) % 60000)
            open.source->ReadEntry(i, entry.get(), -1);
        open.source->DeleteEntry(entry.release());
    });
    ASSERT_TRUE(open.Build(true));
    stop = true;
    reader.join();
    EXPECT_EQ(open.source->GetEntryCount(), 90000u);
    EXPECT_STREQ(kept->GetColumnText(4), "f.cpp");
    EXPECT_EQ(kept->text, "F: first 7");
    EXPECT_EQ(open.Text(89999), "F: kept");
    EXPECT_STREQ(open.entry->GetColumnText(4), "grown29999.cpp");
}

// A metadata line of the greatest length there is, standing across the end of the scan's first
// read, is decoded whole: the scan reads on from that line.
TEST(QorvIndex, LongestMetadataLineAcrossTheScansReads)
{
    LogFile log(3, 0, {{"UUID", kUuid}});
    while (log.Offset() < 700000)
        log.Add(Note("filler line"));
    const std::string key = "Big";
    // 9 header bytes, 17 common bytes, two length words, the key and the value.
    const std::size_t valueSize = 0xFFFFF - 9 - 17 - 4 - key.size() - 4;
    const std::uint32_t propertyLine = log.Property(key, std::string(valueSize, 'v'));
    log.Add(Note("after"));
    const std::string bytes = log.Bytes();
    ASSERT_GT(propertyLine + 0xFFFFFu, (1u << 20) + 4096);
    OpenLog open(bytes);
    const unsigned count = open.source->GetEntryCount();
    ASSERT_GE(count, 3u);
    EXPECT_EQ(open.progress.back(), 100);
    EXPECT_EQ(open.Text(count - 1), "F: after");
    const std::string property = open.Text(count - 2);
    EXPECT_EQ(property.size(), std::string("[Add Property] Big=\"\"").size() + valueSize);
    EXPECT_TRUE(property.starts_with("[Add Property] Big=\"vvv")) << property.substr(0, 40);
    EXPECT_EQ(open.source->GetMetadataHead(), propertyLine);
}

namespace {

// Every entry in every column, with its type, indent and time.
std::vector<std::string> AllRows(QORVLog& source)
{
    std::unique_ptr<LogEntry> entry(source.CreateEntry());
    std::vector<std::string> rows;
    for (unsigned i = 0; i < source.GetEntryCount(); ++i) {
        source.ReadEntry(i, entry.get(), -1);
        std::string row = std::to_string(entry->GetEntryType()) + "/" + std::to_string(entry->GetIndent()) + "/" +
                          std::to_string(entry->GetTime());
        for (int c = 0; c < source.GetColumnCount(); ++c)
            row += std::string("|") + entry->GetColumnText(c);
        rows.push_back(row);
    }
    source.DeleteEntry(entry.release());
    return rows;
}

} // namespace

// A metadata line cut by the end of a log being written is not indexed (nor reported corrupt)
// until its body is all there; then what it defines serves the lines after it.
TEST(QorvIndex, MetadataLineCutByTheEndOfAGrowingLogIsIndexedOnceWhole)
{
    for (const bool context : {false, true}) {
        SCOPED_TRACE(context ? "context" : "topic");
        LogFile log(3);
        log.Add(Note("before"));
        const std::uint32_t defining =
            context ? log.Context(1, "Conn", 1, "Connection") : log.Topic(7, "Net", "Sockets and more...");
        for (std::uint32_t i = 0; i < 3; ++i) {
            Message m = Note("after");
            m.topic = 7;
            if (context)
                m.contexts = {Ctx32(1, 40 + i)};
            log.Add(m);
        }
        // The log ends in a line its writer never finished: it reads the same however the log
        // came to be indexed.
        const std::uint32_t unfinished = log.Add(Note("never finished"));
        const std::string bytes = log.Bytes().substr(0, unfinished + 20);
        OpenLog grown(bytes.substr(0, defining + 9 + 20));
        EXPECT_EQ(grown.source->GetEntryCount(), 1u);
        EXPECT_EQ(std::count(grown.progress.begin(), grown.progress.end(), -1), 0);
        testhelpers::TempFolder::Write(grown.path, bytes);
        ASSERT_TRUE(grown.Build(true));
        OpenLog fresh(bytes);
        EXPECT_EQ(grown.source->GetColumnCount(), fresh.source->GetColumnCount());
        EXPECT_EQ(AllRows(*grown.source), AllRows(*fresh.source));
        EXPECT_EQ(grown.source->GetTopicName(7), context ? "7" : "Sockets and more...");
        if (context) {
            grown.Text(4);
            EXPECT_STREQ(grown.entry->GetColumnText(7), "42");
        }
    }
}

// A metadata line whose body does not decode ends a build; an incremental build over the same
// bytes, or over more, stops at it as well.
TEST(QorvIndex, IncrementalBuildStopsAtTheLineThatStoppedTheFullBuild)
{
    LogFile log(3);
    log.Add(Note("one"));
    log.Add(Note("two"));
    std::string body = log.Common(0, 0);
    PutU8(body, 0);
    PutU32(body, 1000); // a name longer than the line
    body += "abc";
    log.Metadata(kAddContext, body);
    for (int i = 0; i < 13; ++i)
        log.Add(Note("more"));
    OpenLog open(log.Bytes());
    EXPECT_EQ(open.source->GetEntryCount(), 3u);
    EXPECT_EQ(std::count(open.progress.begin(), open.progress.end(), -1), 1);
    for (int grow = 0; grow < 2; ++grow) {
        if (grow) {
            log.Add(Note("grown"));
            testhelpers::TempFolder::Write(open.path, log.Bytes());
            EXPECT_EQ(open.source->CheckFileChange(), 0);
        }
        ASSERT_TRUE(open.Build(true));
        EXPECT_EQ(open.source->GetEntryCount(), 3u) << grow;
        EXPECT_EQ(std::count(open.progress.begin(), open.progress.end(), -1), 2 + grow);
    }
}
