#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "view/data/BookmarkFile.h"

#include <string>

// Bookmark documents as the program writes them and as older versions and hands wrote them.
FUZZ_SEEDS(bookmark_file)
{
    BookmarkSet set;
    set.insert(Bookmark{"[No Annotation]", 3});
    set.insert(Bookmark{"line\nbreak 'quoted' \"x\" <a&b>", 12});
    set.insert(Bookmark{"second", 12});
    const char* const documents[] = {
        "<BookmarkDoc/>",
        "<BookmarkDoc><Bookmark lineNbr='42' desc='old'/></BookmarkDoc>",
        "<BOOKMARKDOC><bookmark ENTRY=' -7x' DESC='up'/><BookMark/></BOOKMARKDOC>",
        "<Bookmark entry='5' lineNbr='6' other='x'/>",
        "<BookmarkDoc>\r\n  <Bookmark entry='1' desc='&#10;&#x41;&amp;'/>\r\n</BookmarkDoc>",
    };
    fuzzseeds::WriteSeed(folder / "written.xml", FormatBookmarkText(set));
    int n = 0;
    for (const char* document : documents)
        fuzzseeds::WriteSeed(folder / ("document" + std::to_string(n++) + ".xml"), std::string(document));
}
