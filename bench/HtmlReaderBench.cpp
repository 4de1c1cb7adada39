// The HTML control's page reader on pages of the shapes that once made its time grow with the
// square of the page (end tags that close nothing under many open elements, many rules over
// many elements, a rule of many selectors and declarations, an element of many classes), and
// on a message of Latin-1 text, each next to the reference measured in the same run: the
// Message pane's page of an ordinary log of 256 KiB (the pane's limit), read the same way.
// Figures are time per byte; goal: every shape within 4x the ordinary page's.
//
//   HtmlReaderBench [runs]

#include "BenchCommon.h"
#include "core/htmlreader/HtmlReader.h"
#include "view/html/MsgHtmlFormatter.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int k = 0; k < times; ++k)
        out += piece;
    return out;
}

// Lines as a service writes them, with addresses, numbers, GUIDs and quoted strings for the
// formatter to colour, until the text has the given size.
std::string LogText(std::size_t size, bool latin1)
{
    std::mt19937 rng(42);
    const char* texts[] = {"Connection from 10.0.%u.%u accepted; session %u opened for \"backup\"",
                           "Request {6F9619FF-8B86-D011-B42D-00C04FC964FF} took %u ms on Monday (%u retries)",
                           "Cache miss for key user:%u:profile, loading from store 0x%X",
                           latin1 ? "Benutzer M\xFCller hat sich angemeldet, caf\xE9 %u/%u"
                                  : "User %u logged on at %u"};
    std::string text;
    char line[200];
    while (text.size() < size) {
        const int n = std::snprintf(line, sizeof line, texts[rng() % 4], rng() % 256, rng() % 1000, rng() % 100000);
        text.append(line, static_cast<std::size_t>(n));
        text += '\n';
    }
    text.resize(size);
    return text;
}

std::string SelectorList(int selectors, int declarations)
{
    std::string page = "<style>";
    for (int k = 0; k < selectors; ++k)
        page += (k ? ",.s" : ".s") + std::to_string(k);
    return page + "{" + Repeat("color:red;", declarations) + "}</style><i class='s7'>x</i>";
}

// A page of the selector-list shape of about the given size: selectors and declarations in
// equal shares.
std::string SelectorListOfSize(std::size_t size)
{
    int n = 1;
    while (SelectorList(n, n).size() < size)
        n += 16;
    return SelectorList(n, n);
}

double NanosecondsPerByte(const std::string& page, int runs)
{
    std::size_t sink = 0;
    const benchcommon::Figure figure =
        benchcommon::TimeRuns(runs, [&](int) { sink += htmlreader::ReadPage(page).text.size(); });
    if (sink == 1)
        std::printf(" ");
    return figure.median * 1e6 / static_cast<double>(page.size());
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("load average at start: %s\n", benchcommon::LoadAverage().c_str());
    const MsgHtmlFormatter formatter;
    const std::string reference = "\xEF\xBB\xBF" + formatter.Format(LogText(256 << 10, false));
    const double base = NanosecondsPerByte(reference, runs);

    const std::pair<const char*, std::string> shapes[] = {
        {"40,000 <u> then 40,000 </b>", Repeat("<u>", 40000) + Repeat("</b>", 40000)},
        {"30,000 .a{} over 256 KiB <i>x</i>",
         "<style>" + Repeat(".a{}", 30000) + "</style><pre>" + Repeat("<i>x</i>", (256 << 10) / 8)},
        {"1,001 selectors x 1,000 decls", SelectorList(1001, 1000)},
        {"20 KB of selectors x decls", SelectorListOfSize(20000)},
        {"10,000 classes x 10,000 rules",
         "<style>" + Repeat(".a{color:red}", 10000) + "</style><i class='" + Repeat("a ", 10000) + "'>x</i>"},
        {"Latin-1 log, 256 KiB", "\xEF\xBB\xBF" + formatter.Format(LogText(256 << 10, true))},
    };
    std::printf("%-36s %10s %10s %9s %9s\n", "page", "bytes", "ms", "ns/byte", "ratio");
    std::printf("%-36s %10zu %10.2f %9.2f %8.2fx\n", "ordinary message page (reference)", reference.size(),
                base * static_cast<double>(reference.size()) / 1e6, base, 1.0);
    double worst = 0;
    for (const auto& [name, page] : shapes) {
        const double perByte = NanosecondsPerByte(page, runs);
        worst = std::max(worst, perByte / base);
        std::printf("%-36s %10zu %10.2f %9.2f %8.2fx\n", name, page.size(),
                    perByte * static_cast<double>(page.size()) / 1e6, perByte, perByte / base);
    }
    std::printf("goal: every page within 4x the reference per byte; worst %.2fx\n", worst);
    std::printf("load average at end: %s\n", benchcommon::LoadAverage().c_str());
    return 0;
}
