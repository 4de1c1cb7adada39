// Reading a vendor log whose string caches overflow: every column of every entry against a
// plain decode made from what the writer put in, and the same log read again in a shuffled
// order (so that other strings are cached, evicted and read back from the file) against the
// first reading.

#include "QorvTestSupport.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

using namespace testqorv;
using qorvtest::OpenLog;

namespace {

constexpr int kKinds = 97;
// More lines than a string cache holds, so that the caches of the per-line strings evict.
constexpr unsigned kLines = 30000;
constexpr std::int16_t kBias = -330; // a log written at UTC+5:30
constexpr std::uint64_t kStartNs = 1700000000000000000ull;

struct Expected {
    std::string message;
    std::string thread;
    std::string time;
    std::string file;
    std::string session;
    std::string request;
    std::string rawFile;
};

// "HH:mm:ss.mmm_ssss" of a time in ns since 1970 at the log's origin, through the general
// date conversion.
std::string TimeText(std::uint64_t ns, std::uint32_t sequence)
{
    const std::uint64_t local = ns / 100 + 116444736000000000ull - std::int64_t{kBias} * 600000000;
    SYSTEMTIME st;
    EXPECT_TRUE(FileTimeToSystemTime(U64ToFileTime(local), st));
    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u_%04u", st.wHour, st.wMinute, st.wSecond, st.wMilliseconds,
                  sequence);
    return text;
}

std::string ShortName(const std::string& path)
{
    std::size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The log and, line by line, what each entry shows.
std::string WriteLog(std::vector<Expected>& expected)
{
    LogFile log(3, kBias);
    log.Topic(1, "Core", "Main");
    log.Context(0, "Thread", 5, "Thread Name");
    log.Context(1, "Session", 1, "Session");
    log.Context(2, "Request", 5, "Request");
    std::vector<std::uint32_t> kindWords[kKinds];
    // Per line: the length word of its thread name and first value, and their texts.
    std::vector<std::uint32_t> firstValueWords;
    std::vector<std::string> firstValues;
    std::vector<std::uint32_t> threadWords;
    std::vector<std::string> threadNames;
    std::mt19937 random(7);
    for (unsigned i = 0; i < kLines; ++i) {
        const int kind = static_cast<int>(random() % kKinds);
        Message m;
        static constexpr std::pair<std::uint8_t, const char*> kTypes[] = {
            {kNote, ""},          {kNote, ""},         {kNote, ""}, {kWarning, "[Warning] "},
            {kError, "[Error] "}, {kEnter, "[Enter] "}};
        const auto& [typeByte, prefix] = kTypes[random() % std::size(kTypes)];
        m.typeByte = typeByte;
        m.ns = kStartNs + i * 7777777777ull;
        m.topic = i % 3;
        m.level = static_cast<std::uint8_t>(i % 128);
        m.exception = i % 17 == 0;
        m.encrypted = i % 19 == 0;
        m.line = static_cast<std::uint16_t>(i % 5 == 0 ? 0 : kind * 3 + 1);
        m.threadId = 0x1000 + kind % 8;
        m.sequence = i;

        const std::string function = "Fn" + std::to_string(kind);
        const std::string file = kind % 2 ? "C:\\src\\mod" + std::to_string(kind) + "\\f.cpp"
                                          : "src/dir" + std::to_string(kind % 7) + "/f" + std::to_string(kind) + ".cpp";
        // Most messages take two values; some none (the template is appended) and some begin
        // with "{}" and have no block (the message is left out).
        const bool plain = kind % 11 == 0;
        const bool leading = kind % 13 == 0;
        const std::string message = plain ? "plain " + std::to_string(kind) : leading ? "{}tail" : "req {} done {}";
        if (!leading)
            m.parameters = std::string("#\xFF", 2) + '\0' + "(\xFF ms)";
        if (kindWords[kind].empty()) {
            m.function3 = S3(function);
            m.file3 = S3(file);
            m.message3 = S3(message);
        } else {
            m.function3 = Ref3(kindWords[kind][0]);
            m.file3 = Ref3(kindWords[kind][1]);
            m.message3 = Ref3(kindWords[kind][2]);
        }

        // The thread name: inline, or now and then the name of a line far back (its string
        // long evicted) or near (still cached).
        std::string threadName = "thread-" + std::to_string(i);
        std::optional<std::uint32_t> threadRef;
        if (i % 7 == 3 && i > 28000) {
            threadRef = threadWords[i - 28000];
            threadName = threadNames[i - 28000];
        }
        ContextValue thread = CtxString3(0, threadName);
        if (threadRef)
            thread = Ctx32(0, 0x80000000u | *threadRef);
        const std::string request = "r" + std::to_string(i % 500) + std::string(i % 40, 'x');
        m.contexts = {thread, Ctx32(1, i), CtxString3(2, request)};

        std::string first = "v" + std::to_string(i);
        const std::string second = "w" + std::to_string(i * 31 % 1000);
        if (i % 3 == 1 && i > 14000) {
            const unsigned back = i % 2 ? 14000 : 4; // evicted, or still cached
            m.substitutions = {Ref3(firstValueWords[i - back]), S3(second)};
            first = firstValues[i - back];
        } else {
            m.substitutions = {S3(first), S3(second)};
        }

        // Where the strings stand: the body's own order after the fixed part.
        std::vector<std::uint32_t> words;
        log.Add(m, &words);
        if (kindWords[kind].empty())
            kindWords[kind] = words;
        std::size_t at = words[2] + 4 + (m.message3.reference ? 0 : message.size());
        threadWords.push_back(threadRef ? *threadRef : static_cast<std::uint32_t>(at + 1));
        threadNames.push_back(threadName);
        at += 1 + 4 + (threadRef ? 0 : threadName.size()) + 1 + 4 + 1 + 4 + request.size();
        const auto& firstRef = m.substitutions[0].reference;
        firstValueWords.push_back(firstRef ? *firstRef : static_cast<std::uint32_t>(at));
        firstValues.push_back(first);

        Expected e;
        std::string text = function;
        const bool blockEmpty = m.parameters.empty();
        if (!blockEmpty || !message.empty())
            text += ": ";
        if (!(blockEmpty && message.starts_with("{}")))
            text += message;
        if (m.encrypted && !blockEmpty) {
            std::string starred;
            for (std::size_t from = 0, hit; from <= text.size(); from = hit + 2) {
                hit = text.find("{}", from);
                starred += text.substr(from, hit == std::string::npos ? std::string::npos : hit - from);
                if (hit == std::string::npos)
                    break;
                starred += '*';
            }
            text = starred + "*";
        } else if (!blockEmpty) {
            text = plain ? text + "#" + first : function + ": req #" + first + " done (" + second + " ms)";
        }
        e.message = std::string(m.exception ? "[EXCEPTION]" : "") + (m.encrypted ? "[ENCRYPTED]" : "") + prefix + text;
        char id[24];
        std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(m.threadId));
        e.thread = std::string(id) + " " + threadName;
        e.time = TimeText(m.ns, i);
        e.file = ShortName(file) + (m.line ? "(" + std::to_string(m.line) + ")" : "");
        e.rawFile = file;
        e.session = std::to_string(i);
        e.request = request;
        expected.push_back(std::move(e));
    }
    return log.Bytes();
}

// Everything an entry shows.
std::vector<std::string> Columns(QORVLogEntry& entry, int columnCount)
{
    std::vector<std::string> out;
    for (int c = -1; c <= columnCount; ++c) {
        out.push_back(entry.GetColumnText(c));
        out.push_back(std::to_string(entry.GetColumnColor(c)));
    }
    out.push_back(entry.GetColumnRawText(4));
    out.push_back(std::to_string(entry.GetEntryType()) + "/" + std::to_string(entry.GetIndent()) + "/" +
                  std::to_string(entry.GetTime()) + "/" + std::to_string(entry.GetSequence()));
    return out;
}

std::vector<std::string> CacheCounts(QORVLog& source)
{
    std::vector<std::string> counts;
    for (int p = 11; p <= 14; ++p)
        counts.push_back(source.GetPropertyValue(p));
    return counts;
}

} // namespace

TEST(QorvReadOrder, EveryColumnMatchesThePlainDecodeInAnyOrderOfReading)
{
    std::vector<Expected> expected;
    const std::string bytes = WriteLog(expected);
    OpenLog inOrder(bytes);
    inOrder.source->SetOptionValue(3, "Yes"); // sequence numbers in the Time column
    const unsigned metadataLines = 4;
    ASSERT_EQ(inOrder.source->GetEntryCount(), metadataLines + kLines);
    const int columnCount = inOrder.source->GetColumnCount();
    ASSERT_EQ(columnCount, 9); // Session and Request after the seven fixed columns

    std::vector<std::vector<std::string>> shown(kLines);
    for (unsigned i = 0; i < kLines; ++i) {
        ASSERT_TRUE(inOrder.source->ReadEntry(metadataLines + i, inOrder.entry.get(), -1));
        QORVLogEntry& entry = *inOrder.entry;
        const Expected& e = expected[i];
        ASSERT_EQ(entry.GetColumnText(0), e.message) << "line " << i;
        ASSERT_EQ(entry.GetColumnText(1), e.thread) << "line " << i;
        ASSERT_EQ(entry.GetColumnText(2), e.time) << "line " << i;
        ASSERT_EQ(entry.GetColumnText(4), e.file) << "line " << i;
        ASSERT_EQ(entry.GetColumnRawText(4), e.rawFile) << "line " << i;
        ASSERT_EQ(entry.GetColumnText(7), e.session) << "line " << i;
        ASSERT_EQ(entry.GetColumnText(8), e.request) << "line " << i;
        shown[i] = Columns(entry, columnCount);
    }
    // Each string cache holds what the log defines, up to its capacity.
    EXPECT_EQ(CacheCounts(*inOrder.source),
              (std::vector<std::string>{std::to_string(kKinds), std::to_string(kKinds), std::to_string(kKinds),
                                        "27594+0+27594 = 55188"}));

    // Another source reads the same lines shuffled, each line twice in a row now and then.
    OpenLog shuffled(bytes);
    shuffled.source->SetOptionValue(3, "Yes");
    std::vector<unsigned> order(kLines);
    for (unsigned i = 0; i < kLines; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    for (unsigned n = 0; n < kLines; ++n) {
        const unsigned i = order[n];
        for (int again = 0; again <= (n % 10 == 0); ++again) {
            ASSERT_TRUE(shuffled.source->ReadEntry(metadataLines + i, shuffled.entry.get(), -1));
            ASSERT_EQ(Columns(*shuffled.entry, columnCount), shown[i]) << "line " << i;
        }
    }
    EXPECT_EQ(CacheCounts(*shuffled.source), CacheCounts(*inOrder.source));
}
