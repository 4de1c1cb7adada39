// The profile-driven text logs on a 1 GiB log, one run each, against the practical limit of a
// pread + memchr scan measured in the same run: (a) the scan; (b) FieldLog's index build with a
// typical profile (date and time, two enclosures, a delimited field, the message), and reading
// every entry it found; (c) RegExLog's index build with three entry types holding literal words.
//
//   TextLogsBench [data folder]    (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)
//
// The log is the text benchmarks' generated log; the regular-expression profiles go to a home
// folder inside the data folder.

#include "BenchCommon.h"
#include "TxtLogGenerator.h"
#include "textlogs/FieldLog.h"
#include "textlogs/RegExLog.h"
#include "textlogs/XmlRegExProfile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

using namespace benchcommon;

namespace {

TextLogProfile TypicalProfile()
{
    TextLogProfile profile;
    profile.logSourceName = "Bench";
    profile.textLineEndings = 2;
    auto add = [&](const char* name, const char* method) -> TextLogProfile::FieldData& {
        TextLogProfile::FieldData& field = profile.fields.emplace_back();
        field.name = name;
        field.parsingMethod = method;
        return field;
    };
    add("Time", "Date/Time").parsingFormat = "%Y-%m-%d %H:%M:%OS";
    add("Level", "Enclosure");
    add("Thread", "Enclosure");
    add("Logger", "Delimited").parsingDelimiter = ":";
    add("Message", "Delimited").parsingDelimiter = "\n";
    return profile;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = DataFolder(argc, argv);
    ::setenv("HOME", (folder + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/home/config").c_str(), 1);

    const std::string log = folder + "/" + benchdata::kLogName;
    if (!EnsureLog(log, benchdata::kLogSize, benchdata::GenerateLog))
        return 1;
    struct stat st {};
    ::stat(log.c_str(), &st);
    const double gib = static_cast<double>(st.st_size) / (1 << 30);
    WarmPageCache(log);

    // (a) the reference scan.
    auto start = Clock::now();
    const std::size_t lines = MemchrScan(log);
    const double scan = Seconds(start);

    // (b) FieldLog: the index build, then every entry read.
    FieldLog fields(TypicalProfile());
    start = Clock::now();
    if (fields.Open(log.c_str()) || !fields.BuildIndex(false, nullptr, nullptr)) {
        std::fprintf(stderr, "FieldLog failed on %s\n", log.c_str());
        return 1;
    }
    const double fieldBuild = Seconds(start);
    const unsigned fieldEntries = fields.GetEntryCount();
    const std::string fieldIndex = fields.GetPropertyValue(4);
    std::unique_ptr<LogEntry, void (*)(LogEntry*)> entry(fields.CreateEntry(), [](LogEntry* e) { delete e; });
    start = Clock::now();
    std::size_t readBytes = 0;
    for (unsigned i = 0; i < fieldEntries; ++i) {
        if (fields.ReadEntry(i, entry.get(), -1))
            readBytes += std::char_traits<char>::length(entry->GetColumnText(4));
    }
    const double fieldRead = Seconds(start);

    // (c) RegExLog with three entry types.
    XmlRegExProfile error, warn, info;
    error.label = "Error";
    error.regEx = "\\[ERROR\\] [^\\n]*\\n";
    warn.label = "Warning";
    warn.regEx = "\\[WARN \\] [^\\n]*\\n";
    info.label = "Info";
    info.regEx = "\\[INFO \\] [^\\n]*\\n";
    std::vector<XmlRegExProfile> previous;
    std::string ignored;
    LoadRegExProfiles(previous, ignored); // makes the folder
    if (!SaveRegExProfiles({error, warn, info}))
        return 1;
    regexlog::RegExLog regex;
    regex.SetOptionValue(0, "No");
    start = Clock::now();
    if (regex.Open(log.c_str()) || !regex.BuildIndex(false, nullptr, nullptr)) {
        std::fprintf(stderr, "RegExLog failed on %s\n", log.c_str());
        return 1;
    }
    const double regexBuild = Seconds(start);
    const unsigned regexEntries = regex.GetEntryCount();

    std::printf("file: %.2f GiB, %zu lines, %.1f bytes a line\n", gib, lines, static_cast<double>(st.st_size) / lines);
    std::printf("(a) pread + memchr scan (reference) : %.3f s  %.2f GiB/s\n", scan, gib / scan);
    std::printf("(b) FieldLog index build            : %.3f s  %.2f GiB/s  ratio %.2fx (goal: within 2x)\n", fieldBuild,
                gib / fieldBuild, fieldBuild / scan);
    std::printf("    entries %u, index %s, 4 bytes an entry\n", fieldEntries, fieldIndex.c_str());
    std::printf("    reading every entry             : %.3f s  %.0f entries/s (%zu message bytes)\n", fieldRead,
                fieldEntries / fieldRead, readBytes);
    std::printf("(c) RegExLog index build, 3 types   : %.3f s  %.2f GiB/s  ratio %.2fx (goal: within 4x)\n", regexBuild,
                gib / regexBuild, regexBuild / scan);
    std::printf("    entries %u, 8 bytes an entry\n", regexEntries);
    return 0;
}
