// Fuzzes the plain text source in each encoding. The first byte chooses the mark put in front
// of the rest (none, UTF-8, UTF-16LE, or none with a UTF-8 letter) and the options (line ends,
// tab size, file cache), the second where the file is cut for the growth check: indexed up to
// there, appended, and indexed incrementally, it must read as a full build does.

#include "SourceChecks.h"

#include "formats/TxtLog.h"

#include <string>

namespace {

const char* const kLineEndings[] = {"Windows(CR LF)", "Unix(LF)", "Macintosh(CR)"};
const char* const kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xC3\xA9"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzcheck::MemoryFile file;
    static TxtLog full, grown;
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    std::string bytes = kMarks[options % 4];
    bytes.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t cut = data[1] * bytes.size() / 255;
    for (TxtLog* log : {&full, &grown}) {
        log->SetOptionValue(0, "No");
        log->SetOptionValue(1, options & 0x10 ? "0" : "4");
        log->SetOptionValue(2, kLineEndings[options / 4 % 3]);
        // No head: every read goes through the buffered part.
        log->SetOptionValue(3, options & 0x20 ? "0" : "1");
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    fuzzcheck::CheckFileSource(file, begin, bytes.size(), cut, full, grown);
    return 0;
}
