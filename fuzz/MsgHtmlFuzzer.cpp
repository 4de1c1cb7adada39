// Fuzzes the message formatter with log text: every page is complete, every link's address
// stays inside its attribute, and no text makes the formatter throw.

#include "view/html/MsgHtmlFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const MsgHtmlFormatter formatter;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string page = formatter.Format(text);
    static const std::string tail = "\n</pre></body>\n";
    if (page.size() < tail.size() || page.compare(page.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    // Between "<a href='" and the next apostrophe no double quote and no markup may stand, and
    // the attribute ends where the link's markup goes on.
    for (std::size_t at = page.find("<a href='"); at != std::string::npos; at = page.find("<a href='", at)) {
        at += 9;
        const std::size_t end = page.find('\'', at);
        if (end == std::string::npos || page.compare(end, 5, "'><u>") != 0)
            std::abort();
        const std::string value = page.substr(at, end - at);
        if (value.find_first_of("\"<>") != std::string::npos)
            std::abort();
    }
    return 0;
}
