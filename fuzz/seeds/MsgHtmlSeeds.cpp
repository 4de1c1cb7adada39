#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include <string>

// Log messages with every kind of token the formatter marks.
FUZZ_SEEDS(msg_html)
{
    const char* const messages[] = {
        "Connection from 10.0.4.17 accepted; session 8812 opened for user backup",
        "see http://example.org/a?b=1. and mailto:x@y.z or sip:'q'",
        "{01234567-89ab-cdef-0123-456789abcdef} fe80:0:0:0:0:0:0:1 00:1a:2b:3c:4d:5e",
        "x = -12.5e3 0x1F cafe DeadBeef May December \"quoted text\" 'it' <tag> & done",
        "in \bC:\\dir\\sub\b\ttab\r\nnext line",
        "http://x/'onmouseover='alert(1)",
    };
    int n = 0;
    for (const char* message : messages) {
        fuzzseeds::WriteSeed(folder / ("message" + std::to_string(n++) + ".txt"), std::string(message));
    }
    // Text of a single-byte code page, and pages (the fuzzer reads the text as a page too) of
    // the shapes that make a reader's work grow faster than the page: end tags that close
    // nothing, many rules over many elements, a rule of many selectors and declarations, an
    // element of many classes.
    const auto repeat = [](const std::string& piece, int times) {
        std::string out;
        for (int k = 0; k < times; ++k)
            out += piece;
        return out;
    };
    const std::string pages[] = {
        "User M\xFCller logged on. caf\xE9 \xC3(x) \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",
        repeat("<u>", 50) + repeat("</b>", 50),
        "<style>" + repeat(".a{}", 50) + "</style>" + repeat("<i>x</i>", 50),
        "<style>.s0,.s1,.s2,.s3,i.s4,p{" + repeat("color:red;white-space:pre;word-wrap:break-word;", 8) +
            "}</style><i class='s4 s1'>x</i>",
        "<style>" + repeat(".a{color:red}", 20) + "i.a{font-weight:bold}</style><i class='" + repeat("a ", 50) +
            "'>x</i>",
    };
    for (const std::string& page : pages)
        fuzzseeds::WriteSeed(folder / ("page" + std::to_string(n++) + ".html"), page);
}
