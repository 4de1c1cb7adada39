// Fuzzes the reader of text-log profile files ("*.tlpx"): the input is the file. Every
// profile read must be written and read back unchanged, and must make a field-profile source
// whose columns can be asked for.

#include "textlogs/FieldLog.h"
#include "textlogs/TextLogProfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<TextLogProfile> profiles;
    std::string error;
    if (!ParseTextLogProfiles(bytes, profiles, error))
        return 0;
    // What the writer makes of them reads back the same (carriage returns are not kept).
    std::vector<TextLogProfile> again;
    const std::string written = TextLogProfileText(profiles);
    if (!ParseTextLogProfiles(written, again, error) || again.size() != profiles.size() ||
        TextLogProfileText(again) != written)
        std::abort();
    for (const TextLogProfile& profile : profiles) {
        FieldLog log(profile);
        log.GetColumnCount();
        log.GetMessageColumn();
    }
    return 0;
}
