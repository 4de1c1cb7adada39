/*
 * Exercises EvtxFile against logs built in memory, so the expected result of each read is known
 * from the input. Events or hand-made templates are packed into chunks, BuildFile joins the chunks
 * into a file image, and the fixture writes that image to a temporary folder and opens it.
 * ReadRecord then turns a record number into an EvtxEvent, whose strings are compared directly or
 * after BuildEventRecord has laid them out as a classic event log record. The fixture's one
 * EvtxFile is shared by its helpers, so Open has to run before a read, and reads refer to the
 * image opened last. Later tests damage headers, checksums, offsets and nesting to pin down what
 * must be refused.
 */
#include "formats/EvtxFile.h"

#include "core/TextConversion.h"
#include "formats/EventRecordView.h"
#include "helpers/EvtxFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

using namespace testevtx;
using testhelpers::TempFolder;

namespace {

// 2009-02-13 23:31:30 UTC in FILETIME ticks.
constexpr std::uint64_t kTicks = 128790414900000000ull;

// Derives the fields from the record number, so a read can be matched to its record. For id 7 the
// time is seven seconds after kTicks, the event ID is 107 and the strings are "first 7" and
// "second". The remainder keeps event IDs within 100 to 1099, which fits 16 bits for large ids
// too.
Event MakeEvent(std::uint64_t id)
{
    Event e;
    e.id = id;
    e.time = kTicks + id * 10000000ull;
    e.eventId = static_cast<std::uint16_t>(100 + id % 1000);
    e.data = {u"first " + Utf8ToUtf16(std::to_string(id)), u"second"};
    return e;
}

// Numbers run without gaps from first to first + count - 1. MakeEvents(1000, 2500) ends at 3499,
// and the tests then hand BuildFile 3500, one past the last record.
std::vector<Event> MakeEvents(std::uint64_t first, std::size_t count)
{
    std::vector<Event> events;
    for (std::size_t i = 0; i < count; ++i)
        events.push_back(MakeEvent(first + i));
    return events;
}

class EvtxFileTest : public ::testing::Test {
protected:
    // Reusing a name targets the same path again, which is how a test can open several images in
    // turn as log.evtx.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = folder / name;
        testevtx::WriteFile(path, bytes);
        return path;
    }

    // Opens the bytes as a file.
    EvtxFile& Open(const Bytes& bytes)
    {
        // A failed open is recorded but doesn't stop the test, since EXPECT_TRUE is not fatal; the
        // reads that follow then report their own failures.
        EXPECT_TRUE(file.Open(Write("log.evtx", bytes)));
        return file;
    }

    // The first data string of each record number from..to, "<false>" where it does not read.
    std::vector<std::string> FirstStrings(std::uint64_t from, std::uint64_t to)
    {
        // An event that reads but has no strings gives "", so it stays distinct from a record that
        // could not be read.
        std::vector<std::string> out;
        for (std::uint64_t n = from; n <= to; ++n) {
            EvtxEvent event;
            if (!file.ReadRecord(n, event))
                out.push_back("<false>");
            else
                out.push_back(event.strings.empty() ? "" : Utf16ToUtf8(event.strings[0]));
        }
        return out;
    }

    // One record of a template of Data elements, each holding the given content.
    Bytes OneRecord(const std::vector<std::vector<Content>>& data, const std::vector<Value>& values)
    {
        // The braces fill name, attributes, content and children in that order. Each entry of data
        // becomes one Data child, so the event's strings should come out in the order of data.
        Node eventData{u"EventData", {}, {}, {}};
        for (const auto& content : data)
            eventData.children.push_back(Node{u"Data", {}, content, {}});
        Chunk chunk;
        EXPECT_TRUE(chunk.Add(1, kTicks, Template{1, Node{u"Event", {}, {}, {eventData}}}, values));
        return BuildFile({chunk.Finish()}, 2);
    }

    // Declared before file, so it is destroyed after it: members go in reverse order, and the
    // folder outlives the object reading from it.
    TempFolder folder;
    EvtxFile file;
};

} // namespace

TEST_F(EvtxFileTest, ValueTypesAsText)
{
    const Bytes sid = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
    Bytes guid = {0x08, 0x13, 0xF4, 0x03, 0x7B, 0xFA, 0xB3, 0x4F, 0x98, 0xB8, 0xC2, 0xED, 0x0A, 0x40, 0xD1, 0xEF};
    // Eight 16-bit fields in SYSTEMTIME order. The third, 2, is the day of the week, which is why
    // the expected text 2024-03-05T10:20:30.456Z doesn't show it.
    Bytes systemTime;
    for (std::uint32_t v : {2024u, 3u, 2u, 5u, 10u, 20u, 30u, 456u})
        Add16(systemTime, v);
    // A string array is laid end to end with a zero after each string, here "a", 0, "bc", 0. Its
    // text joins the items with a comma and a space, and the final zero must not add an empty
    // item.
    Bytes strings = Utf16(u"a").bytes;
    Add16(strings, 0);
    for (char16_t c : std::u16string(u"bc"))
        Add16(strings, c);
    Add16(strings, 0);
    struct Case {
        Value value;
        const char* text;
    };
    // Equal bits under different types show that the type picks the reading: 0xFB is 251 unsigned
    // but 251 - 256 = -5 signed. The file time adds 1234567 ticks of 100 ns to kTicks, so all
    // seven decimals must appear in the text.
    const Case cases[] = {
        {Utf16(u"caf\u00e9"), "caf\xc3\xa9"},
        {Raw(kAnsi, {'C', 'a', 'f', 0xE9, 0}), "Caf\xc3\xa9"},
        {Number(kInt8, 0xFB, 1), "-5"},
        {Number(kUInt8, 0xFB, 1), "251"},
        {Number(kInt16, 0xFFFE, 2), "-2"},
        {Number(kUInt16, 65535, 2), "65535"},
        {Number(kInt32, 0xFFFFFFFF, 4), "-1"},
        {Number(kUInt32, 4000000000u, 4), "4000000000"},
        {Number(kInt64, ~0ull, 8), "-1"},
        {Number(kUInt64, 18446744073709551615ull, 8), "18446744073709551615"},
        {Number(kReal64, 0x3FF8000000000000ull, 8), "1.5"},
        {Number(kBool, 1, 4), "true"},
        {Number(kBool, 0, 4), "false"},
        {Raw(kBinary, {0x00, 0xAB, 0x7F}), "00AB7F"},
        {Raw(kGuid, guid), "{03F41308-FA7B-4FB3-98B8-C2ED0A40D1EF}"},
        {Number(kSizeT, 0x1000, 8), "0x1000"},
        {Number(kFileTime, kTicks + 1234567, 8), "2009-02-13T23:31:30.1234567Z"},
        {Raw(kSystemTime, systemTime), "2024-03-05T10:20:30.456Z"},
        {Raw(kSid, sid), "S-1-5-32-544"},
        {Number(kHexInt32, 0x1F, 4), "0x1f"},
        {Number(kHexInt64, 0x8000000000000000ull, 8), "0x8000000000000000"},
        {Raw(kString | kArray, strings), "a, bc"},
        {Raw(kUInt16 | kArray, {1, 0, 2, 0}), "1, 2"},
        // Too short for its type, and an unknown type: no text.
        {Raw(kUInt32, {1, 2}), ""},
        {Raw(0x30, {1, 2}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Utf16ToUtf8(evtx::ValueText(c.value.type, c.value.bytes))) << int(c.value.type);

    // The same values reach a record's strings through its substitutions.
    std::vector<std::vector<Content>> data;
    std::vector<Value> values;
    for (const Case& c : cases) {
        // The index is taken before the value is pushed, so each substitution points at the value
        // added on the next line. Swapping the two lines would shift every index by one.
        data.push_back({Sub(static_cast<std::uint16_t>(values.size()), c.value.type)});
        values.push_back(c.value);
    }
    Open(OneRecord(data, values));
    EvtxEvent event;
    ASSERT_TRUE(file.ReadRecord(1, event));
    // Values without text still count here: they give empty strings and keep their place, so
    // string i belongs to case i. Being fatal, the check also keeps the loop below from indexing
    // past cases.
    ASSERT_EQ(std::size(cases), event.strings.size());
    for (std::size_t i = 0; i < event.strings.size(); ++i)
        EXPECT_EQ(cases[i].text, Utf16ToUtf8(event.strings[i])) << i;
}

TEST_F(EvtxFileTest, SystemValuesBecomeTheRecordLayout)
{
    Event e = MakeEvent(7);
    e.eventId = 7036;
    e.qualifiers = 0x4000;
    e.task = 3;
    e.provider = u"Service Control Manager";
    e.sourceName = u"Service Control Manager Eventlog";
    e.computer = u"WS01";
    e.sid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    e.data = {u"Spooler", u"running"};
    e.binary = {1, 2, 3, 4, 5};
    Event plain = MakeEvent(8);
    plain.provider = u"Plain";
    Open(BuildEvents({e, plain}));
    ASSERT_EQ(7u, file.GetOldestRecord());
    ASSERT_EQ(2u, file.GetRecordCount());

    EvtxEvent event;
    ASSERT_TRUE(file.ReadRecord(7, event));
    std::vector<std::uint8_t> bytes;
    evtx::BuildEventRecord(event, bytes);
    const EventRecordView view(bytes);
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(bytes.size(), view.Fixed().Length);
    EXPECT_EQ(EVENTLOG_SIGNATURE, view.Fixed().Reserved);
    EXPECT_EQ(7u, view.Fixed().RecordNumber);
    // The record layout holds Unix seconds. kTicks is second 1234567890, and MakeEvent(7) adds
    // seven.
    EXPECT_EQ(1234567897u, view.Fixed().TimeGenerated);
    // The qualifiers form the high 16 bits and the event ID the low ones: 0x4000 shifted left by
    // 16, plus 7036, which is 0x1B7C.
    EXPECT_EQ(0x40001B7Cu, view.Fixed().EventID);
    EXPECT_EQ(4, view.Fixed().EventType);
    EXPECT_EQ(3, view.Fixed().EventCategory);
    EXPECT_EQ(u"Service Control Manager Eventlog", view.SourceName());
    EXPECT_EQ(u"WS01", view.ComputerName());
    EXPECT_EQ((std::vector<std::u16string>{u"Spooler", u"running"}), view.Strings(100));
    ASSERT_TRUE(view.UserSid());
    EXPECT_EQ(e.sid, Bytes(view.UserSid()->begin(), view.UserSid()->end()));
    ASSERT_TRUE(view.Data());
    EXPECT_EQ(e.binary, Bytes(view.Data()->begin(), view.Data()->end()));

    // Without an EventSourceName the provider's Name is the source; no SID, no data.
    ASSERT_TRUE(file.ReadRecord(8, event));
    // The same buffer is filled again, so the second record gets a view of its own, and the first
    // view isn't used past this point.
    evtx::BuildEventRecord(event, bytes);
    const EventRecordView second(bytes);
    EXPECT_EQ(u"Plain", second.SourceName());
    EXPECT_EQ(0u, second.Fixed().UserSidLength);
    EXPECT_EQ(0u, second.Fixed().DataLength);
}

TEST_F(EvtxFileTest, EventTypeFromLevelAndAuditKeywords)
{
    struct Case {
        std::uint8_t level;
        std::uint64_t keywords;
        WORD type;
    };
    // Expected types are the Windows values: 1 error, 2 warning, 4 information, 8 audit success,
    // 16 audit failure. Levels 0 and 5 fall to information. The first row sets only the top
    // keyword bit and stays an error, so that bit alone doesn't make an audit event.
    const Case cases[] = {
        {1, 0x8000000000000000ull, 1},
        {2, 0, 1},
        {3, 0, 2},
        {4, 0, 4},
        {0, 0, 4},
        {5, 0, 4},
        {0, 0x8020000000000000ull, 8},
        {0, 0x8010000000000000ull, 16},
        // Audit keywords win over the level.
        {2, 0x0010000000000000ull, 16},
    };
    std::vector<Event> events;
    for (const Case& c : cases) {
        // Numbers start at 1, so case i is stored as record i + 1, which the reading loop relies
        // on.
        Event e = MakeEvent(events.size() + 1);
        e.level = c.level;
        e.keywords = c.keywords;
        events.push_back(e);
    }
    Open(BuildEvents(events));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EvtxEvent event;
        ASSERT_TRUE(file.ReadRecord(i + 1, event));
        EXPECT_EQ(cases[i].type, evtx::EventTypeOf(event)) << i;
    }
}

TEST_F(EvtxFileTest, TemplatesAreSharedWithinAChunkAndContentIsJoined)
{
    // Records 1 and 3 share a template defined in record 1; record 2 defines another.
    Event two = MakeEvent(2);
    // One string instead of two needs a template with a single Data element. Reading record 3
    // afterwards shows that the earlier template is still found once another has been used.
    two.data = {u"only"};
    Open(BuildEvents({MakeEvent(1), two, MakeEvent(3)}));
    EXPECT_EQ((std::vector<std::string>{"first 1", "only", "first 3"}), FirstStrings(1, 3));

    // Text, a character reference, an entity, CDATA and a substitution make one value; an
    // optional substitution without a value leaves its element empty.
    Content charRef{Content::CharRef};
    charRef.character = u'!';
    Content entity{Content::Entity, u"amp"};
    Content cdata{Content::CData, u"<raw>"};
    // The first element joins "a", "!", "&", "<raw>" and "sub" in document order. The "z" after
    // the empty element proves that the empty one keeps its position in the list instead of being
    // dropped.
    Open(OneRecord({{Text(u"a"), charRef, entity, cdata, Sub(0, kString)}, {Sub(1, kString, true)}, {Text(u"z")}},
                   {Utf16(u"sub"), Value{}}));
    EvtxEvent event;
    ASSERT_TRUE(file.ReadRecord(1, event));
    EXPECT_EQ((std::vector<std::u16string>{u"a!&<raw>sub", u"", u"z"}), event.strings);
}

TEST_F(EvtxFileTest, UserDataFromANestedFragmentGivesItsLeafValues)
{
    // Leaves are collected depth first, so "2" from Deep comes between its neighbours. Group has
    // no text of its own and adds no entry, and the xmlns attribute value must not show up among
    // the strings.
    Node inner{u"MyEvent",
               {{u"xmlns", Text(u"myNs")}},
               {},
               {Node{u"Property", {}, {Text(u"1")}, {}}, Node{u"Group", {}, {}, {Node{u"Deep", {}, {Text(u"2")}, {}}}},
                Node{u"Property2", {}, {Text(u"3")}, {}}}};
    Node root{u"Event",
              {},
              {},
              {Node{u"System", {}, {}, {Node{u"EventID", {}, {Sub(0, kUInt16)}, {}}}},
               Node{u"UserData", {}, {Sub(1, kBinXml)}, {}}}};
    Chunk chunk;
    // Value 0 fills EventID, and value 1 is a whole binary XML fragment that takes the place of
    // UserData's content, so the reader has to parse inside a substituted value.
    ASSERT_TRUE(chunk.Add(1, kTicks, Template{1, root}, {Number(kUInt16, 42, 2), Fragment({inner})}));
    Open(BuildFile({chunk.Finish()}, 2));
    EvtxEvent event;
    ASSERT_TRUE(file.ReadRecord(1, event));
    EXPECT_EQ(42u, event.eventId);
    EXPECT_EQ((std::vector<std::u16string>{u"1", u"2", u"3"}), event.strings);
}

TEST_F(EvtxFileTest, RecordsAcrossSeveralChunksInAnyOrder)
{
    std::vector<Bytes> chunks = BuildChunks(MakeEvents(1000, 2500));
    ASSERT_GE(chunks.size(), 3u);
    // A log that has wrapped: the newest chunk first in the file.
    std::rotate(chunks.begin(), chunks.end() - 1, chunks.end());
    Open(BuildFile(chunks, 3500));
    EXPECT_EQ(chunks.size(), file.GetChunkCount());
    EXPECT_EQ(1000u, file.GetOldestRecord());
    EXPECT_EQ(2500u, file.GetRecordCount());
    EXPECT_EQ((std::vector<std::string>{"first 1000", "first 1001"}), FirstStrings(1000, 1001));
    EXPECT_EQ((std::vector<std::string>{"first 3499", "<false>"}), FirstStrings(3499, 3500));
    // A braced list is evaluated left to right, so these reads go forward to 1700 and 2300 and
    // then back to 1001, crossing chunks in both directions.
    EXPECT_EQ((std::vector<std::string>{"first 1700", "first 2300", "first 1001"}),
              (std::vector<std::string>{FirstStrings(1700, 1700)[0], FirstStrings(2300, 2300)[0],
                                        FirstStrings(1001, 1001)[0]}));
    EXPECT_EQ((std::vector<std::string>{"<false>"}), FirstStrings(999, 999));
}

TEST_F(EvtxFileTest, ADirtyHeaderGivesWayToTheChunksFound)
{
    const std::vector<Bytes> chunks = BuildChunks(MakeEvents(1, 400));
    ASSERT_EQ(2u, chunks.size());
    FileOptions stale;
    stale.headerChunkCount = 1;

    // Clean: the header's count holds.
    Open(BuildFile(chunks, 401, stale));
    EXPECT_FALSE(file.WasDirty());
    EXPECT_EQ(1u, file.GetChunkCount());

    // Dirty, or a header whose checksum fails: every chunk of the file counts.
    stale.dirty = true;
    Open(BuildFile(chunks, 401, stale));
    EXPECT_TRUE(file.WasDirty());
    EXPECT_EQ(2u, file.GetChunkCount());
    EXPECT_EQ(400u, file.GetRecordCount());

    // The dirty flag is off and the header again claims one chunk, so only the failed checksum can
    // make the reader find both.
    Bytes badSum = BuildFile(chunks, 401, FileOptions{false, 1});
    badSum[124] ^= 1;
    Open(badSum);
    EXPECT_EQ(2u, file.GetChunkCount());
    EXPECT_EQ((std::vector<std::string>{"first 1", "first 400"}),
              (std::vector<std::string>{FirstStrings(1, 1)[0], FirstStrings(400, 400)[0]}));
}

TEST_F(EvtxFileTest, AChunkWhoseChecksumsFailIsLeftOut)
{
    std::vector<Bytes> chunks = BuildChunks(MakeEvents(1, 2500));
    ASSERT_GE(chunks.size(), 3u);
    // The last record number of the first chunk.
    const std::size_t perChunk = chunks[0][16] | (chunks[0][17] << 8);

    // A record byte of the middle chunk changed: its records read false, the others read.
    std::vector<Bytes> badData = chunks;
    // The chunk's header is left alone, so its records still count towards the 2500, yet one
    // changed byte makes the whole chunk unreadable, not just the record holding it.
    badData[1][1000] ^= 0x40;
    Open(BuildFile(badData, 2501));
    EXPECT_EQ(2500u, file.GetRecordCount());
    EXPECT_EQ((std::vector<std::string>{"first 1", "first " + std::to_string(perChunk), "<false>", "<false>"}),
              (std::vector<std::string>{FirstStrings(1, 1)[0], FirstStrings(perChunk, perChunk)[0],
                                        FirstStrings(perChunk + 1, perChunk + 1)[0],
                                        FirstStrings(perChunk + 5, perChunk + 5)[0]}));
    EXPECT_EQ("first 2500", FirstStrings(2500, 2500)[0]);

    // A chunk header byte changed: the chunk is not in the table; the last one gone shortens
    // the log.
    std::vector<Bytes> badHeader = chunks;
    badHeader.back()[20] ^= 1;
    Open(BuildFile(badHeader, 2501));
    EXPECT_EQ(chunks.size() - 1, file.GetChunkCount());
    EXPECT_GT(2500u, file.GetRecordCount());

    // Not this layout at all.
    Bytes notEvtx(5000, 'x');
    // Calls file.Open directly because the fixture's Open expects success.
    EXPECT_FALSE(file.Open(Write("text.evtx", notEvtx)));
    EXPECT_EQ(EINVAL, errno);
}

TEST_F(EvtxFileTest, BadOffsetsAndDepthsReadFalse)
{
    // Each case is a record's binary XML, built at the chunk's data offset.
    using Make = std::function<Bytes(std::size_t at)>;
    // Thirteen bytes: a four-byte fragment header, the open element token, a four-byte size and
    // the four-byte chunk offset of the name. A name placed right behind them therefore starts at
    // at + 13.
    auto element = [](std::uint32_t nameOffset) {
        Bytes b = {0x0F, 1, 1, 0, 0x01};
        Add32(b, 0);
        Add32(b, nameOffset);
        return b;
    };
    auto instance = [](std::uint32_t definition, std::uint32_t count) {
        Bytes b = {0x0F, 1, 1, 0, 0x0C, 1};
        Add32(b, 1);
        Add32(b, definition);
        Add32(b, count);
        return b;
    };
    // A chunk is 65536 bytes, so offset 70000 lies outside it, while 65530 lies inside with only
    // six bytes left, too few for a name's or a template's fixed part. The count of 100000 would
    // need 400000 bytes of four-byte value descriptors.
    const std::vector<std::pair<const char*, Make>> cases = {
        {"name beyond the chunk", [&](std::size_t) { return element(70000); }},
        {"name cut by the chunk's end", [&](std::size_t) { return element(65530); }},
        {"template beyond the chunk", [&](std::size_t) { return instance(65530, 0); }},
        {"substitution count beyond the record", [&](std::size_t) { return instance(600, 100000); }},
        {"unknown token",
         [&](std::size_t) {
             return Bytes{0x0F, 1, 1, 0, 0x3F};
         }},
        {"end of an element never opened",
         [&](std::size_t) {
             return Bytes{0x0F, 1, 1, 0, 0x04};
         }},
        {"value of a type other than text", [&](std::size_t) { return Bytes{0x0F, 1, 1, 0, 0x05, 0x08, 1, 0, 0, 0}; }},
        {"text longer than the record", [&](std::size_t) { return Bytes{0x0F, 1, 1, 0, 0x05, 0x01, 0xFF, 0x7F}; }},
        {"substitution outside a template", [&](std::size_t) { return Bytes{0x0F, 1, 1, 0, 0x0D, 0, 0, 1}; }},
        {"element left open",
         [&](std::size_t at) {
             Bytes b = element(static_cast<std::uint32_t>(at + 13));
             Bytes name = {0, 0, 0, 0, 0, 0, 1, 0, 'A', 0, 0, 0};
             b.insert(b.end(), name.begin(), name.end());
             // The start tag is closed and the fragment then ends without an end element token, so
             // the missing end is the only thing wrong.
             b.push_back(0x02);
             b.push_back(0x00);
             return b;
         }},
        {"elements nested too deep",
         [&](std::size_t at) {
             Bytes b = {0x0F, 1, 1, 0};
             for (int i = 0; i < 100; ++i) {
                 b.push_back(0x01);
                 Add32(b, 0);
                 // The size is read before Add32 appends anything, so b.size() is where this
                 // offset field starts and adding 4 points just past it, at the name. In the first
                 // round that is 9 + 4 = 13.
                 Add32(b, static_cast<std::uint32_t>(at + b.size() + 4));
                 Bytes name = {0, 0, 0, 0, 0, 0, 1, 0, 'A', 0, 0, 0};
                 b.insert(b.end(), name.begin(), name.end());
                 b.push_back(0x02);
             }
             // One end token for each of the 100 elements keeps the markup balanced, leaving the
             // depth as the reason to refuse it.
             b.insert(b.end(), 100, 0x04);
             b.push_back(0x00);
             return b;
         }},
    };
    for (const auto& [what, make] : cases) {
        Chunk chunk;
        ASSERT_TRUE(chunk.AddRaw(1, make(chunk.DataOffset()))) << what;
        Open(BuildFile({chunk.Finish()}, 2));
        EvtxEvent event;
        EXPECT_FALSE(file.ReadRecord(1, event)) << what;
    }

    // Fragments nested in values, each a new instance of the template: the nesting stops at
    // its limit. The innermost fragment is built first; a level is its instance of the
    // template (defined in the outermost) with the level below as its one value.
    Chunk chunk;
    const std::size_t at = chunk.DataOffset();
    // The outer instance takes 14 bytes before its inline definition: 4 for the fragment header, 2
    // for the token and the byte after it, and 4 each for the identifier and the offset. The
    // assertion below checks this.
    const auto definition = static_cast<std::uint32_t>(at + 14);
    auto level = [&](const Bytes& value) {
        Bytes b = {0x0F, 1, 1, 0, 0x0C, 1};
        Add32(b, 1);
        Add32(b, definition);
        Add32(b, 1);
        // The value size field has 16 bits, which limits how far this can grow. A level adds 23
        // bytes around its value, so 20 levels over the 5-byte innermost fragment make 465.
        Add16(b, static_cast<std::uint32_t>(value.size()));
        b.push_back(kBinXml);
        b.push_back(0);
        b.insert(b.end(), value.begin(), value.end());
        b.push_back(0x00);
        return b;
    };
    Bytes nested = {0x0F, 1, 1, 0, 0x00};
    for (int i = 0; i < 20; ++i)
        nested = level(nested);
    Bytes outer = {0x0F, 1, 1, 0, 0x0C, 1};
    Add32(outer, 1);
    Add32(outer, definition);
    ASSERT_EQ(definition, at + outer.size());
    // The template's body is a single substitution of a nested fragment, so expanding one instance
    // leads straight into the next level down.
    const Bytes body = {0x0F, 1, 1, 0, 0x0D, 0, 0, kBinXml, 0x00};
    for (int i = 0; i < 20; ++i)
        outer.push_back(0);
    Add32(outer, static_cast<std::uint32_t>(body.size()));
    outer.insert(outer.end(), body.begin(), body.end());
    Add32(outer, 1);
    Add16(outer, static_cast<std::uint32_t>(nested.size()));
    outer.push_back(kBinXml);
    outer.push_back(0);
    outer.insert(outer.end(), nested.begin(), nested.end());
    outer.push_back(0x00);
    ASSERT_TRUE(chunk.AddRaw(1, outer));
    Open(BuildFile({chunk.Finish()}, 2));
    EvtxEvent event;
    EXPECT_FALSE(file.ReadRecord(1, event));
}
