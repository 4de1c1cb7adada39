// The selection writers over 1,000,000 selected entries of the 1 GiB text log and of the 1 GiB
// tab-separated log, each written through the streaming atomic writer (CR LF) into a file,
// against reading the same entries with all their columns into one reused entry. Prints each
// writer's time next to the reference, the ratio, and the growth of the peak resident memory
// (flat: the writers keep nothing per entry). The time into the file is shown whole and split
// at the commit, whose sync waits for the disk; the limits apply to the whole. Last, the stream
// alone: as many bytes and line ends written through the same stream into the file, without
// reading or formatting, which no writer can beat. Then the same over a generated source whose
// messages are Latin-1 and UTF-8 beyond ASCII, which the writers decode before they escape.
//
//   SelectionWritersBench [data folder [writer]] [--beyond-ascii]   (default: the build's
//   bench-data folder, or $VARNEX_BENCH_DATA; every writer, or only the one named: text, csv,
//   xml, html or rtf; with --beyond-ascii only the generated source)

#include "BenchCommon.h"
#include "MixedTextSource.h"
#include "TsvLogGenerator.h"
#include "TxtLogGenerator.h"
#include "core/LogEntryPtr.h"
#include "formats/TsvLog.h"
#include "formats/TxtLog.h"
#include "platform/AtomicFile.h"
#include "view/data/SelectionWriters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace benchcommon;

constexpr int kSelected = 1000000;
constexpr int kRuns = 3;

long PeakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A contiguous selection of entries of a source, read into one reused entry.
class SourceSelection : public SelectionSource {
public:
    SourceSelection(LogSource& source, unsigned first) : source_(source), first_(first), entry_(&source) {}

    SelectionLayout GetLayout() override
    {
        SelectionLayout layout;
        for (int i = 0; i < source_.GetColumnCount(); ++i) {
            layout.columns.push_back({source_.GetColumnName(i), 100, source_.GetColumnAlignment(i), true});
            layout.displayOrder.push_back(source_.GetColumnOrder(i));
        }
        layout.timeColumn = source_.GetTimeColumn();
        layout.messageColumn = source_.GetMessageColumn();
        layout.contextColumn = source_.GetContextColumn();
        layout.title = source_.GetPath();
        return layout;
    }
    int GetSelectedCount() override { return kSelected; }
    int NextSelected(int item) override { return item + 1 < kSelected ? item + 1 : -1; }
    LogEntry* ReadItem(int item) override
    {
        return source_.ReadEntry(first_ + unsigned(item), entry_.get(), -1) ? entry_.get() : nullptr;
    }
    COLORREF GetRowColor(int item, LogEntry&) override { return item % 7 ? RGB(255, 255, 255) : RGB(220, 230, 255); }
    std::unique_ptr<SelectionProgress> MakeProgress(const std::string&) override { return nullptr; }

private:
    LogSource& source_;
    unsigned first_;
    LogEntryPtr entry_;
};

using Writer = void (*)(SelectionSource&, std::ostream&, int, const char*);

// Counts the bytes and line feeds put through it.
class LineCounter : public std::streambuf {
public:
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        bytes += std::uint64_t(n);
        lines += std::uint64_t(std::count(s, s + n, '\n'));
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            xsputn(reinterpret_cast<const char*>(&c), 1);
        return traits_type::not_eof(c);
    }
};

// Milliseconds to write bytes with lines line feeds, evenly spread, through the file's stream
// in pieces of 256 KiB, the commit included.
double StreamAlone(const std::string& path, std::uint64_t bytes, std::uint64_t lines)
{
    std::string piece(256 * 1024, 'x');
    const std::uint64_t every = lines > 0 ? std::max<std::uint64_t>(1, bytes / lines) : piece.size() + 1;
    for (std::uint64_t at = every - 1; at < piece.size(); at += every)
        piece[at] = '\n';
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        std::remove(path.c_str());
        const auto start = Clock::now();
        AtomicFileWriter writer;
        if (!writer.Create(path, AtomicFileWriter::Mode::Text))
            return 0;
        for (std::uint64_t done = 0; done < bytes; done += piece.size())
            writer.Stream().rdbuf()->sputn(piece.data(),
                                           std::streamsize(std::min<std::uint64_t>(piece.size(), bytes - done)));
        if (!writer.Commit())
            return 0;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(times);
}

void Csv(SelectionSource& s, std::ostream& o, int n, const char* eol)
{
    WriteSelectionCsv(s, o, true, n, eol);
}

int Measure(const char* title, LogSource& source, const std::string& folder, const std::string& only)
{
    const unsigned count = source.GetEntryCount();
    if (count < unsigned(kSelected)) {
        std::fprintf(stderr, "%s has only %u entries\n", title, count);
        return 1;
    }
    const unsigned first = (count - kSelected) / 2;
    const int columns = source.GetColumnCount();
    std::size_t bytes = 0;
    LogEntryPtr entry(&source);
    const Figure reference = TimeRuns(kRuns, [&](int) {
        for (unsigned i = 0; i < unsigned(kSelected); ++i) {
            if (!source.ReadEntry(first + i, entry.get(), -1))
                continue;
            for (int c = 0; c < columns; ++c)
                bytes += std::strlen(entry->GetColumnText(c));
        }
    });
    std::printf("\n%s: %d entries from entry %u, %d columns\n", title, kSelected, first, columns);
    std::printf("  %-6s %9.0f ms (reading every column into one entry)\n", "read", reference.median);

    struct Case {
        const char* name;
        Writer writer;
        double limit;
    };
    const Case cases[] = {{"text", WriteSelectionText, 1.5},
                          {"csv", Csv, 1.5},
                          {"xml", WriteSelectionXml, 1.5},
                          {"html", WriteSelectionHtml, 2.0},
                          {"rtf", WriteSelectionRtf, 2.5}};
    const std::string path = folder + "/selection-bench.out";
    for (const Case& c : cases) {
        if (!only.empty() && only != c.name)
            continue;
        const long before = PeakKiB();
        std::uint64_t bytes = 0;
        const Figure memory = TimeRuns(kRuns, [&](int) {
            SourceSelection selection(source, first);
            CountingBuffer counter;
            std::ostream out(&counter);
            c.writer(selection, out, -1, "\r\n");
            bytes = counter.Count();
        });
        // Into the file: the whole save, and of it the commit (the last block, the sync that
        // makes the file durable before it is renamed into place, the rename). A previous
        // output is removed before each run, outside the time.
        std::vector<double> total;
        std::vector<double> written;
        std::vector<double> commit;
        for (int run = 0; run < kRuns; ++run) {
            std::remove(path.c_str());
            SourceSelection selection(source, first);
            const auto start = Clock::now();
            AtomicFileWriter writer;
            if (!writer.Create(path, AtomicFileWriter::Mode::Text))
                return 1;
            c.writer(selection, writer.Stream(), -1, "\n");
            const auto formatted = Clock::now();
            if (!writer.Commit())
                return 1;
            const auto end = Clock::now();
            total.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            written.push_back(std::chrono::duration<double, std::milli>(formatted - start).count());
            commit.push_back(std::chrono::duration<double, std::milli>(end - formatted).count());
        }
        const double file = Median(total);
        const double ratio = file / reference.median;
        std::printf("  %-6s %6.0f ms formatting (%.2fx), %6.0f ms into the file (%.2fx, limit %.1fx)%s, %6.1f MiB, "
                    "peak memory +%ld KiB\n",
                    c.name, memory.median, memory.median / reference.median, file, ratio, c.limit,
                    ratio <= c.limit ? "" : " OVER", double(bytes) / (1 << 20), PeakKiB() - before);
        std::printf("  %-6s written before the commit %6.0f ms (%.2fx), the commit (sync, rename) %4.0f ms\n", "",
                    Median(written), Median(written) / reference.median, Median(commit));
        LineCounter counter;
        {
            SourceSelection selection(source, first);
            std::ostream out(&counter);
            c.writer(selection, out, -1, "\n");
        }
        const double alone = StreamAlone(path, counter.bytes, counter.lines);
        std::printf("  %-6s the stream alone (as many bytes and line ends) %6.0f ms (%.2fx)\n", "", alone,
                    alone / reference.median);
    }
    std::remove(path.c_str());
    return bytes == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    bool beyondAsciiOnly = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--beyond-ascii") == 0)
            beyondAsciiOnly = true;
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    const std::string folder = DataFolder(argc, argv);
    const std::string only = argc > 2 ? argv[2] : "";
    MixedTextSource beyondAscii(2 * kSelected);
    if (beyondAsciiOnly)
        return Measure("generated source beyond ASCII", beyondAscii, folder, only);
    const std::string log = folder + "/" + benchdata::kLogName;
    if (!EnsureLog(log, benchdata::kLogSize, benchdata::GenerateLog))
        return 1;
    TxtLog text;
    const char* error = text.Open(log.c_str());
    if ((error && *error) || !text.BuildIndex(false, nullptr, nullptr)) {
        std::fprintf(stderr, "TxtLog failed on %s\n", log.c_str());
        return 1;
    }
    if (Measure("text log", text, folder, only) != 0)
        return 1;

    const std::string tsv = folder + "/" + benchdata::kTsvLogName;
    if (!EnsureLog(tsv, benchdata::kTsvLogSize, benchdata::GenerateTsv))
        return 1;
    TsvLog table;
    error = table.Open(tsv.c_str());
    if ((error && *error) || !table.BuildIndex(false, nullptr, nullptr)) {
        std::fprintf(stderr, "TsvLog failed on %s\n", tsv.c_str());
        return 1;
    }
    if (Measure("tab-separated log", table, folder, only) != 0)
        return 1;
    return Measure("generated source beyond ASCII", beyondAscii, folder, only);
}
