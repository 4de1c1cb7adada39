#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "TextLogSeedTexts.h"

// Text-log profile files: one typical profile, one with every method, two profiles in a file.
FUZZ_SEEDS(text_log_profile)
{
    fuzzseeds::WriteSeed(folder / "typical.tlpx", fuzzseeds::kTypicalProfile);
    fuzzseeds::WriteSeed(folder / "methods.tlpx", fuzzseeds::kEveryMethodProfile);
    fuzzseeds::WriteSeed(folder / "two.tlpx", std::string("<TextLogProfiles><Profile logSourceName='a' extension='x'/>"
                                                          "<profile LOGSOURCENAME='b'><Field name='m'/></profile>"
                                                          "</TextLogProfiles>"));
}
