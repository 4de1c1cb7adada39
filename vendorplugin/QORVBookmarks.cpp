/*
 * Imports the bookmark file beside a log and hands its bookmarks out by index. The XML reader
 * drives a document object, which appends a bookmark for each "Bookmark" element and lets it
 * collect the texts of its children. GetBookmarkCount loads the list once a log is open;
 * GetBookmark only reads what is there, so the count must be asked first.
 */
#include "vendorplugin/QORVBookmarks.h"

#include "vendorplugin/QORVLog.h"

#include "core/XmlReader.h"
#include "platform/AsciiText.h"
#include "platform/Time.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

bool XmlQORVLogBookmark::OnText(const char* text)
{
    if (element == "Message") {
        message = text;
    } else if (element == "Time") {
        const std::uint64_t ns = std::strtoull(text, nullptr, 10);
        // Nanoseconds become 100 ns ticks, less the bias at 600,000,000 ticks a minute: a bias of
        // 60 takes off 36,000,000,000, one hour. The product needs 64 bits; a negative bias wraps
        // and so adds.
        time = ns / 100 + kUnixEpochTicks - static_cast<std::uint64_t>(std::int64_t{bias} * 600000000);
        hasTime = true;
    } else if (element == "Sequence") {
        sequence = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
    }
    return true;
}

XmlElement* XmlQORVLogBookmark::OnChildElement(const char* name)
{
    // Answering itself brings the children's texts to OnText, which tells them apart by this name.
    element = name;
    return this;
}

bool XmlQORVLogBookmarkDoc::OnAttribute(const char* name, const char* value)
{
    if (EqualsNoCaseAscii(name, "uuid"))
        uuidValid = ParseGuid(value, uuid);
    return true;
}

XmlElement* XmlQORVLogBookmarkDoc::OnChildElement(const char* name)
{
    if (EqualsNoCaseAscii(name, "Bookmark")) {
        bookmarks->emplace_back(bias);
        // A deque does not move its elements when it grows at the end, so this pointer stays good.
        return &bookmarks->back();
    }
    if (EqualsNoCaseAscii(name, "BookmarkData"))
        return this;
    return nullptr;
}

QORVLogBookmarks QORVLog::LoadBookmarks(const std::string& logPath, const GuidBytes& logUuid, std::int32_t bias)
{
    QORVLogBookmarks bookmarks;
    std::ifstream file(logPath + ".qorvlog_bkmk", std::ios::binary);
    if (!file)
        return bookmarks;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    XmlQORVLogBookmarkDoc doc(bias, &bookmarks);
    try {
        XmlReader reader;
        // The reader stops at the first NUL, as the original's text buffer did.
        reader.Parse(bytes.c_str(), std::strlen(bytes.c_str()), &doc);
    } catch (const XmlParserError&) {
        // Bookmarks read before the error stay.
    } catch (const std::exception&) {
        // Nothing crosses the plug-in's boundary; what was read stays, as above.
    }
    // Without a "uuid" attribute uuid stays zero, which matches only a log with a zero one.
    if (!doc.uuidValid || doc.uuid != logUuid)
        bookmarks.clear();
    std::erase_if(bookmarks, [](const XmlQORVLogBookmark& b) { return !b.hasTime; });
    return bookmarks;
}

int QORVLog::GetBookmarkCount()
{
    ScopedLock lock(section_);
    // Without an open log there is no file beside it (an empty path would name one in the
    // current folder).
    if (!bookmarksLoaded_ && !path_.empty()) {
        // Set before the load, so that a missing file is not looked for again at each count.
        bookmarksLoaded_ = true;
        bookmarks_ = LoadBookmarks(path_, HeaderGuid(), TimeZoneBias());
    }
    return static_cast<int>(bookmarks_.size());
}

const char* QORVLog::GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence)
{
    ScopedLock lock(section_);
    if (i >= bookmarks_.size())
        return "";
    const XmlQORVLogBookmark& bookmark = bookmarks_[i];
    entryIndex = -1;
    time = bookmark.time;
    sequence = static_cast<int>(bookmark.sequence);
    return bookmark.message.c_str();
}
