// The vendor binary trace log on 1 GiB (major 3), and a RarIvi file (version 10) of 1 GiB: the full index build against
// a plain pread of the file, the reopen from the saved index stream against that build, the index memory per line, and
// entries read in order (Message, Time, File) against the text source reading its own 1 GiB log the same way; and the
// source-file page of a generated 20,000-line C++ file against its escape and numbering passes alone. All measured in
// this run.
//
//   QorvLogBench [data folder]     (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)
//   QorvLogBench --source-page     (the source-file page only)

#include "BenchCommon.h"
#include "QorvLogGenerator.h"
#include "RarIviGenerator.h"
#include "TxtLogGenerator.h"
#include "formats/TxtLog.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/SourceToHtml.h"

#include <cstdio>
#include <sstream>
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

// A C++ file of 20,000 lines with comments, strings, numbers, keywords, tabs and long lines.
std::string GeneratedSource()
{
    std::string text = "#include <vector>\n#define SQUARE(x) \\\n    ((x) * (x))\n";
    for (unsigned i = 3; i < 20000; ++i) {
        switch (i % 10) {
        case 0:
            text += "/* block comment " + std::to_string(i) + "\n   spans two lines */\n";
            ++i;
            break;
        case 1:
            text += "// a line comment with <angle brackets> and 'quotes'\n";
            break;
        case 2:
            text += "\tstatic const char* s" + std::to_string(i) + " = \"a string with \\\"escapes\\\" <b>\";\n";
            break;
        case 3:
            text += "\tunsigned long v" + std::to_string(i) + " = 0x1F2Eu + 2.5e-3 + " + std::to_string(i) + "L;\n";
            break;
        case 4:
            text += "\tif (a < b && c > d) { return static_cast<int>(e); } else { throw std::exception(); }\n";
            break;
        case 5:
            text += "\tcall(" + std::string(300, 'x') + ", 1, 2, 3, \"" + std::string(200, 'y') + "\");\n";
            break;
        default:
            text += "\tfor (int k = 0; k < count; ++k) total += values[k] * " + std::to_string(i % 97) + ";\n";
            break;
        }
    }
    return text;
}

void MeasureSourcePage()
{
    const std::string source = GeneratedSource();
    std::size_t pageSize = 0;
    const Figure page = TimeRuns(kRuns * 3, [&](int) {
        std::ostringstream out;
        SourceToHtml::Shared().FormatText("/src/generated.cpp", source, 10000, out);
        pageSize = out.str().size();
    });
    std::size_t numberedSize = 0;
    const Figure passes = TimeRuns(kRuns * 3, [&](int) { numberedSize = NumberSourceLines(source, 10000).size(); });
    std::printf("source page of a 20,000-line C++ file (%zu KiB): page %zu KiB\n", source.size() / 1024,
                pageSize / 1024);
    std::printf("  page              %.1f ms (worst %.1f)   escape and numbering %.2f ms   ratio %.1fx (goal 20x)\n",
                page.median, page.worst, passes.median, page.median / passes.median);
    const std::string numbered = NumberSourceLines(source, 10000);
    const bool same = SourceToHtml::Shared().ColouredForCheck(numbered, false) ==
                      SourceToHtml::Shared().ColouredForCheck(numbered, true);
    std::printf("  colouring the same as the search alone: %s\n", same ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--source-page") {
        MeasureSourcePage();
        return 0;
    }
    MeasureSourcePage();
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
