#pragma once
// The generated source (tests/helpers/GeneratedLogSource.h) with messages beyond ASCII: every
// other row in Latin-1, as a log written in a single-byte code page holds it (bytes that are no
// UTF-8 among ASCII letters), the rows between in UTF-8 of two, three and four bytes.

#include "helpers/GeneratedLogSource.h"

class MixedTextSource : public GeneratedLogSource {
public:
    using GeneratedLogSource::GeneratedLogSource;

    const char* GetTypeName() override { return "Generated beyond ASCII"; }
    bool ReadEntry(unsigned index, LogEntry* entry, int columns) override
    {
        static const char* const messages[] = {
            "2026-12-15 10:00:01 M\xFCller caf\xE9 fa\xE7"
            "ade entry: Stra\xDF"
            "e 12, K\xF6ln, \xC4nderung an Datei \xBB"
            "Bericht\xAB gespeichert",
            "Utilisateur \xC3\x89tienne d\xC3\xA9j\xC3\xA0 connect\xC3\xA9 au r\xC3\xA9seau "
            "\xE2\x80\x9Cprincipal\xE2\x80\x9D, d\xC3\xA9lai 231 ms, co\xC3\xBBt 5 \xE2\x82\xAC",
            "Benutzer J\xFCrgen \xF6"
            "ffnete 48 Eintr\xE4ge in 231 ms; Gr\xF6\xDF"
            "e 10.000 Byte, Status: gepr\xFC"
            "ft",
            "\xD0\x9E\xD1\x82\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80\xD0\xB0 "
            "\xD0\xBF\xD0\xBE\xD0\xBB\xD1\x83\xD1\x87\xD0\xB5\xD0\xBD \xD0\xB7\xD0\xB0 231 \xD0\xBC\xD1\x81, 48 "
            "\xD1\x8D\xD0\xBB\xD0\xB5\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD0\xBE\xD0\xB2, "
            "\xD1\x83\xD0\xB7\xD0\xB5\xD0\xBB "
            "\xE6\x9D\xB1\xE4\xBA\xAC-3 \xF0\x9F\x98\x80",
        };
        if (!GeneratedLogSource::ReadEntry(index, entry, columns))
            return false;
        static_cast<GeneratedLogEntry*>(entry)->texts[4] = messages[index % 4];
        return true;
    }
};
