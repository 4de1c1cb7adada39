#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "TextLogSeedTexts.h"

// A profile, a zero byte and a log the profile reads (and one it does not).
FUZZ_SEEDS(parser_chain)
{
    const std::string zero(1, '\0');
    fuzzseeds::WriteSeed(folder / "typical.bin",
                         fuzzseeds::kTypicalProfile + zero +
                             "2024-03-05 10:11:12 [INFO] main,started\n2024-03-05 10:11:13 [WARN] io,\"slow, disk\"\n");
    fuzzseeds::WriteSeed(folder / "methods.bin",
                         fuzzseeds::kEveryMethodProfile + zero +
                             "a,\"b\"\"c\",[x] 12345 10:11 0x1f -2.5e3 id=7 rest\r\nbad line\r\n");
}
