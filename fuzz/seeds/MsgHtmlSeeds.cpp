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
}
