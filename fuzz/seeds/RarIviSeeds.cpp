#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "helpers/RarIviWriter.h"

// RarIvi files of each version (the fuzzer puts the header in front), a whole file, and a
// corrupt version 10 line.
FUZZ_SEEDS(rarivi)
{
    for (std::uint16_t version : {8, 9, 10}) {
        const std::string lines = testrarivi::SampleFile(version).substr(529);
        fuzzseeds::WriteSeed(folder / ("v" + std::to_string(version)),
                             std::string(1, static_cast<char>(version - 8)) + std::string(2, '\0') + lines);
    }
    fuzzseeds::WriteSeed(folder / "whole", std::string(1, '\x03') + std::string(2, '\0') + testrarivi::SampleFile(10));
    std::string corrupt = testrarivi::SampleFile(10).substr(529);
    corrupt.insert(40, std::string(13, '\x77'));
    fuzzseeds::WriteSeed(folder / "corrupt", std::string(1, '\x02') + std::string(2, '\0') + corrupt);
}
