// Fuzzes the bookmark file reader: a document either fails with the parser's error or reads,
// and what it read is written and read back to the same bookmarks (carriage returns aside,
// which the writer drops).

#include "core/XmlParserError.h"
#include "view/data/BookmarkFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<Bookmark> read;
    try {
        read = ParseBookmarkText(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const XmlParserError&) {
        return 0;
    }
    BookmarkSet set;
    for (Bookmark bookmark : read) {
        bookmark.description.erase(std::remove(bookmark.description.begin(), bookmark.description.end(), '\r'),
                                   bookmark.description.end());
        set.insert(std::move(bookmark));
    }
    std::vector<Bookmark> again;
    try {
        again = ParseBookmarkText(FormatBookmarkText(set));
    } catch (const XmlParserError&) {
        std::abort();
    }
    if (again.size() != set.size())
        std::abort();
    auto it = set.begin();
    for (const Bookmark& b : again) {
        if (b.entryNumber != it->entryNumber || b.description != it->description)
            std::abort();
        ++it;
    }
    return 0;
}
