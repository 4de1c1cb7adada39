// Reading event logs of the newer layout: a 256 MiB ".evtx" through the live event log source
// (opened as a backup file), next to the same records as a legacy ".evt" through EvtLog, both
// measured in this run: the time to open, and to read every entry's nine columns. Also the
// resident memory before Open, after Open and after reading everything: it stays flat for the
// ".evtx" (a chunk table, records decoded when read).
//
//   EvtxBench [data folder]     (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)

#include "BenchCommon.h"
#include "formats/EventLogSource.h"
#include "formats/EvtLog.h"
#include "helpers/EvtFileWriter.h"
#include "helpers/EvtxFileWriter.h"

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace benchcommon;

constexpr std::uint64_t kEvtxSize = 256ull << 20;
constexpr std::uint64_t kTicks = 128790414900000000ull;
constexpr int kRuns = 3;

std::uint64_t records = 0;

testevtx::Event MakeEvent(std::uint64_t id)
{
    testevtx::Event e;
    e.id = id;
    e.time = kTicks + id * 10000000ull;
    e.eventId = static_cast<std::uint16_t>(7000 + id % 50);
    e.qualifiers = 0x4000;
    e.level = static_cast<std::uint8_t>(id % 5);
    e.task = static_cast<std::uint16_t>(id % 7);
    e.provider = u"Service Control Manager";
    e.computer = u"WORKSTATION-01.example.org";
    if (id % 3 == 0)
        e.sid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    e.data = {u"Windows Update", u"running", u"service " + std::u16string(1, char16_t(u'a' + id % 26))};
    if (id % 4 == 0)
        e.binary = {1, 2, 3, 4, 5, 6, 7, 8};
    return e;
}

bool GenerateEvtx(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(std::string(testevtx::kFileHeaderSize, '\0').data(), testevtx::kFileHeaderSize);
    const std::uint64_t chunks = (kEvtxSize - testevtx::kFileHeaderSize) / testevtx::kChunkSize;
    std::uint64_t id = 1;
    for (std::uint64_t c = 0; c < chunks; ++c) {
        testevtx::Chunk chunk;
        for (;; ++id) {
            const testevtx::Event e = MakeEvent(id);
            const int key = static_cast<int>(e.data.size() * 2 + (e.binary.empty() ? 0 : 1));
            if (!chunk.Add(id, e.time, testevtx::EventTemplate(e.data.size(), !e.binary.empty(), key),
                           testevtx::EventValues(e)))
                break;
        }
        const testevtx::Bytes bytes = chunk.Finish();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    testevtx::FileOptions options;
    options.headerChunkCount = static_cast<int>(chunks);
    testevtx::Bytes header = testevtx::BuildFile({}, id, options);
    testevtx::Put64(header, 16, chunks - 1);
    testevtx::Put32(header, 124, testevtx::Crc(header.data(), 120));
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    return static_cast<bool>(out);
}

// The same records as legacy event records.
bool GenerateEvt(const std::string& path, std::uint64_t count)
{
    testevt::File file;
    for (std::uint64_t id = 1; id <= count; ++id) {
        const testevtx::Event e = MakeEvent(id);
        testevt::Record r;
        r.recordNumber = static_cast<std::uint32_t>(id);
        r.timeGenerated = static_cast<std::uint32_t>((e.time - 116444736000000000ull) / 10000000ull);
        r.timeWritten = r.timeGenerated;
        r.eventId = e.eventId | (static_cast<std::uint32_t>(e.qualifiers) << 16);
        r.eventType = e.level == 1 || e.level == 2 ? 1 : e.level == 3 ? 2 : 4;
        r.category = e.task;
        r.source = e.provider;
        r.computer = e.computer;
        r.strings = e.data;
        r.sid = e.sid;
        r.data = e.binary;
        file.records.push_back(testevt::BuildRecord(r));
    }
    testevt::WriteFile(path, testevt::Build(file).bytes);
    return true;
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct Figures {
    double open = 0;
    double read = 0;
    unsigned entries = 0;
    long rssBefore = 0, rssOpen = 0, rssRead = 0;
};

Figures Measure(LogSource& source, const std::string& path)
{
    Figures f;
    // What earlier measurements freed goes back to the system first.
    ::malloc_trim(0);
    f.rssBefore = ResidentKiB();
    auto start = Clock::now();
    if (const char* error = source.Open(path.c_str())) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
    f.open = Seconds(start);
    f.rssOpen = ResidentKiB();
    start = Clock::now();
    source.BuildIndex(false, nullptr, nullptr);
    LogEntry* entry = source.CreateEntry();
    f.entries = source.GetEntryCount();
    std::size_t bytes = 0;
    for (unsigned i = 0; i < f.entries; ++i) {
        if (!source.ReadEntry(i, entry, -1))
            continue;
        for (int c = 0; c < 9; ++c)
            bytes += std::strlen(entry->GetColumnText(c));
    }
    source.DeleteEntry(entry);
    f.read = Seconds(start);
    f.rssRead = ResidentKiB();
    if (bytes == 0)
        std::fprintf(stderr, "nothing read\n");
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = DataFolder(argc, argv);
    ::setenv("VARNEX_MACHINE_REGISTRY", (folder + "/no-machine.reg").c_str(), 1);
    const std::string evtx = folder + "/events.evtx";
    const std::string evt = folder + "/events.evt";
    if (!EnsureLog(evtx, kEvtxSize, GenerateEvtx))
        return 1;
    {
        EventLogSource probe(0);
        probe.Open(evtx.c_str());
        records = probe.GetEntryCount();
    }
    if (!EnsureLog(evt, 1 << 21, [](const std::string& path) { return GenerateEvt(path, records); }))
        return 1;
    WarmPageCache(evtx);
    WarmPageCache(evt);

    std::vector<double> liveOpen, liveRead, fileOpen, fileRead;
    Figures live, legacy;
    for (int run = 0; run < kRuns; ++run) {
        {
            EventLogSource source(0);
            live = Measure(source, evtx);
        }
        {
            EvtLog source;
            legacy = Measure(source, evt);
        }
        liveOpen.push_back(live.open);
        liveRead.push_back(live.read);
        fileOpen.push_back(legacy.open);
        fileRead.push_back(legacy.read);
    }
    std::printf("records: %u (.evtx) / %u (.evt)\n", live.entries, legacy.entries);
    std::printf("open:            .evtx %.4f s   .evt %.4f s\n", Median(liveOpen), Median(fileOpen));
    std::printf("index + read all: .evtx %.3f s   .evt %.3f s   ratio %.2f (goal <= 3)\n", Median(liveRead),
                Median(fileRead), Median(liveRead) / Median(fileRead));
    std::printf("resident KiB .evtx: before %ld, after Open %ld, after reading %ld\n", live.rssBefore, live.rssOpen,
                live.rssRead);
    std::printf("resident KiB .evt:  before %ld, after Open %ld, after reading %ld\n", legacy.rssBefore, legacy.rssOpen,
                legacy.rssRead);
    return 0;
}
