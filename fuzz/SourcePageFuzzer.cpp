// Fuzzes the source-file page: the first two bytes give the marked line, the rest is the
// source file's text, which is escaped, numbered and coloured.

#include "vendorplugin/SourceToHtml.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto line = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::ostringstream out;
    SourceToHtml::Shared().FormatText("/src/fuzz.cpp", text, line, out);
    // The quick path colours exactly as the search alone.
    const std::string numbered = NumberSourceLines(SourceTextAsUtf8(std::string(text)), line);
    if (SourceToHtml::Shared().ColouredForCheck(numbered, false) !=
        SourceToHtml::Shared().ColouredForCheck(numbered, true))
        __builtin_trap();
    return 0;
}
