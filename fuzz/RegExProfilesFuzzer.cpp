// Fuzzes the reader of "RegExProfiles.xml": the input is the file. The profiles read must be
// written and read back unchanged; their expressions are compiled as the source compiles them
// and run over one window of the input itself. An expression in the plain form must match
// exactly where Boost matches, at every position of the input.

#include "textlogs/FieldParsers.h"
#include "textlogs/RegExWindowScanner.h"
#include "textlogs/XmlRegExProfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<XmlRegExProfile> profiles;
    std::string error;
    if (!ParseRegExProfiles(bytes, profiles, error))
        return 0;
    std::vector<XmlRegExProfile> again;
    const std::string written = RegExProfilesText(profiles);
    if (!ParseRegExProfiles(written, again, error) || again.size() != profiles.size() ||
        RegExProfilesText(again) != written)
        std::abort();

    std::vector<regexlog::EntryType> types;
    for (const XmlRegExProfile& profile : profiles) {
        if (types.size() >= 8)
            break;
        try {
            types.push_back(regexlog::MakeEntryType(profile.label, profile.regEx, profile.color));
        } catch (const boost::regex_error&) {
        }
    }
    const char* const last = bytes.data() + std::min<std::size_t>(size, 4096);
    for (const regexlog::EntryType& type : types) {
        if (type.plain.Empty())
            continue;
        boost::cmatch match;
        for (const char* at = bytes.data(); at <= last; ++at) {
            auto flags = boost::match_default | boost::match_continuous;
            if (at > bytes.data())
                flags |= boost::match_prev_avail;
            const char* boostEnd =
                boost::regex_search(at, last, match, type.expression, flags) ? match[0].second : nullptr;
            if (type.plain.Match(at, last) != boostEnd)
                std::abort();
        }
    }

    regexlog::WindowScanner scanner(types);
    std::vector<regexlog::WindowMatch> matches;
    const std::size_t n = std::min<std::size_t>(size, 4096);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t window = std::min(n, size - done);
        matches.clear();
        const std::size_t advance = scanner.Scan(bytes.data() + done, window, done + window >= size, matches);
        std::size_t previousEnd = 0;
        for (const auto& m : matches) {
            // In order, inside the window, never overlapping.
            if (m.start < previousEnd || m.start + m.length > window || m.length == 0)
                std::abort();
            previousEnd = m.start + m.length;
        }
        if (advance == 0 || advance > window)
            std::abort();
        done += advance;
    }
    return 0;
}
