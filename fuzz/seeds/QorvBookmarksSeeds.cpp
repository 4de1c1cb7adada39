#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "helpers/QorvSampleLogs.h"

#include <string>

// Bookmark files of the fuzzer's fixed log: matching, foreign and broken.
FUZZ_SEEDS(qorvlog_bookmarks)
{
    const std::string bookmark = "<Bookmark><Message>Check &amp; see</Message><Timestamp>t</Timestamp>"
                                 "<Time>1234567890123456789</Time><Sequence>12</Sequence></Bookmark>\n";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BookmarkData uuid=\"";
    fuzzseeds::WriteSeed(folder / "match",
                         head + testqorv::kSampleUuid + "\">\n" + bookmark + bookmark + "</BookmarkData>\n");
    fuzzseeds::WriteSeed(folder / "nested", head + testqorv::kSampleUuid + "\"><bookmarkdata>" + bookmark +
                                                "</bookmarkdata><Bookmark><X a='1'><Y/></X></Bookmark></BookmarkData>");
    fuzzseeds::WriteSeed(folder / "foreign",
                         head + "ffffffff-4455-6677-8899-aabbccddeeff\">" + bookmark + "</BookmarkData>");
    fuzzseeds::WriteSeed(folder / "broken", head + testqorv::kSampleUuid + "\">" + bookmark + "<Other/>" + bookmark);
}
