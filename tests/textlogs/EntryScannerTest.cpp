#include "textlogs/EntryScanner.h"

#include "core/SystemTimeText.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "textlogs/TextLogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace textlogtest;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

// Where a scan went: the entries, how it ended, the error a date gave, and the text it
// stopped at.
struct ScanOutcome {
    std::vector<std::uint64_t> offsets;
    EntryScanner::Result result = EntryScanner::End;
    std::string error;
    std::uint64_t position = 0;
    std::string held;

    bool operator==(const ScanOutcome&) const = default;
};

void PrintTo(const ScanOutcome& o, std::ostream* out)
{
    *out << o.offsets.size() << " entries, last " << (o.offsets.empty() ? 0 : o.offsets.back()) << ", result "
         << o.result << ", error \"" << o.error << "\", position " << o.position;
}

template <class Step>
ScanOutcome Scan(const ParserChain& chain, const std::string& path, std::size_t firstRead, Step step)
{
    MmioFile file;
    EXPECT_TRUE(file.Open(path));
    EntryScanner scanner(chain, file, 0, firstRead);
    ScanOutcome outcome;
    try {
        while ((outcome.result = step(scanner, outcome.offsets)) == EntryScanner::Found) {
        }
    } catch (const strsystime_error& e) {
        outcome.result = EntryScanner::End;
        outcome.error = std::string(e.what()) + e.HexDump();
    }
    if (outcome.result == EntryScanner::Unfit) {
        outcome.position = scanner.Position();
        outcome.held = scanner.HeldText(48);
    }
    return outcome;
}

// A generated log in the form of the chain below, with what bends the form now and then (a
// field cut by a line end, a date of another length, long lines, CR LF or LF line ends) and
// what stops a scan (a zero byte, a date that does not match), and a last line without its
// line end.
std::string MakeLog(std::mt19937& random, int lines, bool crlf, int oddOneIn, int stopOneIn)
{
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    const std::string eol = crlf ? "\r\n" : "\n";
    std::string log;
    unsigned ms = 0;
    for (int i = 0; i < lines; ++i) {
        ms += pick(900);
        const unsigned s = ms / 1000;
        char date[64];
        std::snprintf(date, sizeof date, "2024-03-05 %02u:%02u:%02u.%03u", s / 3600 % 24, s / 60 % 60, s % 60,
                      ms % 1000);
        std::string line = std::string(date) + " [INFO ] [worker-" + std::to_string(pick(40)) + "] net.Conn: message " +
                           std::to_string(pick(100000)) + " host=" + std::string(pick(60), 'h');
        if (stopOneIn && pick(static_cast<unsigned>(stopOneIn)) == 0) {
            if (pick(2) == 0)
                line[line.size() - 3] = '\0';
            else
                line[15] = 'x'; // a letter among the date's digits
        } else if (oddOneIn && pick(static_cast<unsigned>(oddOneIn)) == 0) {
            switch (pick(7)) {
            case 0: // the delimiter on the next line
                line = std::string(date) + " [WARN ] [w] no delimiter here" + eol + "continued: text";
                break;
            case 1: // a date one digit shorter
                line.erase(11, 1);
                break;
            case 2: // a line longer than a first measure, or than two
                line += std::string(3000 + pick(9000), 'x');
                break;
            case 3: // a lone CR or LF inside the message
                line.insert(line.size() - 4, crlf ? "\n" : "\r");
                break;
            case 4: // an enclosure that never closes on this line
                line = std::string(date) + " [INFO [t] x: y";
                break;
            case 5: // a long lead-in before the enclosure
                line.insert(24, std::string(250 + pick(10), ' '));
                break;
            default: // fractional seconds of another length
                line.insert(23, "5");
                break;
            }
        }
        log += line + eol;
    }
    if (pick(2) == 0)
        log += "2024-03-05 23:59:59.999 [INFO ] [t] cut: short";
    return log;
}

} // namespace

TEST(EntryScanner, CollectingEntriesFindsWhatMeasuringThemOneByOneFinds)
{
    TempFolder folder;
    LogFileWriter writer(folder / "scan.log");
    std::mt19937 random(1412);
    int files = 0;
    for (const bool crlf : {false, true}) {
        ParserChain chain;
        const TextLogProfile profile = MakeProfile({{"Time", "Date/Time", "%Y-%m-%d %H:%M:%OS"},
                                                    {"Level", "Enclosure"},
                                                    {"Thread", "Enclosure"},
                                                    {"Logger", "Delimited", ":"},
                                                    {"Message", "Delimited", "\n"}},
                                                   crlf ? 1 : 2);
        for (const auto& field : profile.fields)
            chain.AddField(field, profile.textLineEndings);
        // Clean logs, logs with odd lines, and logs that stop the scan somewhere.
        for (const auto& [oddOneIn, stopOneIn] : {std::pair{0, 0}, {3, 0}, {20, 0}, {200, 3000}, {40, 1000}}) {
            const std::string log = MakeLog(random, 6000, crlf, oddOneIn, stopOneIn);
            writer.Rewrite(log);
            ++files;
            for (const std::size_t firstRead : {std::size_t{4096}, std::size_t{5000}, std::size_t{10007},
                                                std::size_t{1} << 16, std::size_t{1} << 20}) {
                const ScanOutcome one = Scan(chain, writer.Path(), firstRead, [](EntryScanner& s, auto& offsets) {
                    std::uint64_t offset = 0, length = 0;
                    const auto result = s.Next(offset, length);
                    if (result == EntryScanner::Found)
                        offsets.push_back(offset);
                    return result;
                });
                const ScanOutcome batch =
                    Scan(chain, writer.Path(), firstRead, [](EntryScanner& s, std::vector<std::uint64_t>& offsets) {
                        std::vector<std::uint64_t> found;
                        found.reserve(1024);
                        struct Keep {
                            std::vector<std::uint64_t>& to;
                            std::vector<std::uint64_t>& from;
                            ~Keep() { to.insert(to.end(), from.begin(), from.end()); }
                        } keep{offsets, found};
                        return s.Collect(found, 1024);
                    });
                ASSERT_EQ(one, batch) << "crlf " << crlf << ", odd one in " << oddOneIn << ", first read " << firstRead;
                if (stopOneIn == 0) {
                    EXPECT_GT(one.offsets.size(), 4000u) << oddOneIn;
                }
            }
        }
    }
    EXPECT_EQ(files, 10);
}
