#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include <string>
#include <utility>

// Log lines that reach each rule of the lexer: keywords, numbers with suffixes, floats,
// comments begun and ended on other lines, quotes closed and unclosed, bytes above 127.
FUZZ_SEEDS(token_lexer)
{
    const std::pair<const char*, std::string> lines[] = {
        {"keyword-and-hex", "[Error] Open failed: code=0x1F"},
        {"service-line", "2024-03-05 12:00:01.250 [Warning] [worker-07] net.Connection: retry=3ui64 of 10UL"},
        {"numbers", "a::b() x5 xff 0777 08 09 7i64 x=-2.5e-3f .5f 1.f 1.5"},
        {"comments", "end of a comment */ then /* a new one */ and /* an open one"},
        {"quotes", "'it's' \"quoted 'mixed\" 'unclosed"},
        {"line-comment-continued", "v=2// note \\\n continued"},
        {"log-words", "Sunday October Oct OCT true false [System] [Corrupt]x"},
        {"high-and-control-bytes", "caf\xe9 \xc3\xa9t\xc3\xa9 ab\x80\xff\tcd\x0b\x0c\r"},
        {"punctuation-run", "key1=value1;key2=value2,key3=(a|b)&c::d{e}[f]~g^h%i!j?k<l>m@n#o$p\\q"},
    };
    for (const auto& [name, line] : lines)
        fuzzseeds::WriteSeed(folder / name, line);
}
