// The vendor binary trace log on 1 GiB (major 3), and a RarIvi file (version 10) of 1 GiB: the full index build against
// a plain pread of the file, the reopen from the saved index stream against that build, the index memory per line, and
// entries read in order (Message, Time, File) against the text source reading its own 1 GiB log the same way. All
// measured in this run.
//
//   QorvLogBench [data folder]     (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)

#include "BenchCommon.h"
#include "QorvLogGenerator.h"
#include "RarIviGenerator.h"
#include "TxtLogGenerator.h"
#include "formats/TxtLog.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/RarIvi.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace benchcommon;
constexpr int kRuns = 3;
constexpr unsigned kReadEntries = 2000000;

double PlainPread(const std::string& path)
{
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    off_t at = 0;
    for (ssize_t n; (n = ::pread(fd, buffer.data(), buffer.size(), at)) > 0;)
        at += n;
    ::close(fd);
    return Seconds(start);
}

// Entries per second read in order, three columns each.
double ReadRate(LogSource& source)
{
    LogEntry* entry = source.CreateEntry();
    const unsigned count = std::min(source.GetEntryCount(), kReadEntries);
    std::size_t bytes = 0;
    const auto start = Clock::now();
    for (unsigned i = 0; i < count; ++i) {
        source.ReadEntry(i, entry, -1);
        bytes += std::strlen(entry->GetColumnText(0));
        bytes += std::strlen(entry->GetColumnText(source.GetTimeColumn() >= 0 ? source.GetTimeColumn() : 0));
        bytes += std::strlen(entry->GetColumnText(std::min(4, source.GetColumnCount() - 1)));
    }
    const double seconds = Seconds(start);
    source.DeleteEntry(entry);
    return bytes ? count / seconds : 0;
}

// Builds, reopens and reads one vendor format; streamOption is the option of its index stream.
template <class Source>
void Measure(const char* name, const std::string& log, int streamOption, double textRate)
{
    WarmPageCache(log);
    std::vector<double> build, pread, reopen;
    unsigned lines = 0;
    std::string indexSize;
    for (int run = 0; run < kRuns; ++run) {
        pread.push_back(PlainPread(log));
        Source source;
        source.SetOptionValue(streamOption, "No"); // a full scan, no stream
        const auto start = Clock::now();
        if (source.Open(log.c_str()) || !source.BuildIndex(false, nullptr, nullptr)) {
            std::fprintf(stderr, "%s failed on %s\n", name, log.c_str());
            return;
        }
        build.push_back(Seconds(start));
        lines = source.GetEntryCount();
        indexSize = source.GetPropertyValue(6); // "Index Size" in both
    }
    {
        Source writer; // writes the stream once
        if (writer.Open(log.c_str()) || !writer.BuildIndex(false, nullptr, nullptr))
            return;
    }
    for (int run = 0; run < kRuns; ++run) {
        Source source;
        const auto start = Clock::now();
        if (source.Open(log.c_str()) || !source.BuildIndex(false, nullptr, nullptr) || source.GetEntryCount() != lines)
            return;
        reopen.push_back(Seconds(start));
    }
    Source reader;
    reader.Open(log.c_str());
    reader.BuildIndex(false, nullptr, nullptr);
    const double rate = ReadRate(reader);

    const double b = Median(build);
    const double p = Median(pread);
    const double r = Median(reopen);
    std::printf("%s: %u lines in 1 GiB\n", name, lines);
    std::printf("  full build        %.3f s   plain pread %.3f s   ratio %.2fx (goal 2x)\n", b, p, b / p);
    std::printf("  reopen by stream  %.3f s   ratio to build %.2f (goal 0.2)\n", r, r / b);
    // Four bytes an offset; the reserve beyond the lines is the second figure.
    std::printf("  index size        %s (goal 4 bytes a line)\n", indexSize.c_str());
    std::printf("  read in order     %.0f entries/s   text source %.0f entries/s   ratio %.2f (goal 0.5 or better)\n",
                rate, textRate, rate / textRate);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = DataFolder(argc, argv);
    const std::string log = folder + "/" + benchdata::kQorvLogName;
    const std::string rarivi = folder + "/" + benchdata::kRarIviName;
    const std::string txt = folder + "/" + benchdata::kLogName;
    if (!EnsureLog(log, benchdata::kQorvLogSize, benchdata::GenerateQorvLog) ||
        !EnsureLog(rarivi, benchdata::kRarIviSize, benchdata::GenerateRarIvi) ||
        !EnsureLog(txt, benchdata::kLogSize, benchdata::GenerateLog))
        return 1;
    WarmPageCache(txt);
    TxtLog text;
    text.Open(txt.c_str());
    text.BuildIndex(false, nullptr, nullptr);
    const double textRate = ReadRate(text);

    Measure<QORVLog>("vendor trace log (major 3)", log, 1, textRate);
    Measure<RarIvi>("RarIvi file (version 10)", rarivi, 1, textRate);
    return 0;
}
