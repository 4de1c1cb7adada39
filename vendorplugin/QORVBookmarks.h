#pragma once
// The vendor tool's bookmark file beside a log (the log's path with ".qorvlog_bkmk"
// appended), read only: a "BookmarkData" element whose "uuid" names the log, holding
// "Bookmark" elements with "Message", "Time" (nanoseconds since 1970, UTC) and "Sequence".

#include "core/XmlElement.h"
#include "platform/Guid.h"

#include <cstdint>
#include <deque>
#include <string>

// One imported bookmark.
class XmlQORVLogBookmark final : public XmlElement {
public:
    explicit XmlQORVLogBookmark(std::int32_t bias = 0) : bias(bias) {}
    XmlQORVLogBookmark(const XmlQORVLogBookmark&) = default;
    XmlQORVLogBookmark& operator=(const XmlQORVLogBookmark&) = default;
    ~XmlQORVLogBookmark() = default;

    bool OnAttribute(const char*, const char*) override { return true; }
    bool OnText(const char* text) override;
    XmlElement* OnChildElement(const char* name) override;

    std::string element;
    std::string message;
    // FILETIME ticks less the bias, as the entries' times are.
    std::uint64_t time = 0;
    std::uint32_t sequence = 0;
    std::int32_t bias;
    // A bookmark without a time cannot be placed and is dropped.
    bool hasTime = false;
};

using QORVLogBookmarks = std::deque<XmlQORVLogBookmark>;

// The document: "BookmarkData" (also below itself) and its bookmarks.
class XmlQORVLogBookmarkDoc final : public XmlElement {
public:
    XmlQORVLogBookmarkDoc(std::int32_t bias, QORVLogBookmarks* bookmarks) : bias(bias), bookmarks(bookmarks) {}
    ~XmlQORVLogBookmarkDoc() = default;

    bool OnAttribute(const char* name, const char* value) override;
    bool OnText(const char*) override { return false; }
    XmlElement* OnChildElement(const char* name) override;

    GuidBytes uuid{};
    // A "uuid" that does not parse matches no log.
    bool uuidValid = true;
    std::int32_t bias;
    QORVLogBookmarks* bookmarks;
};
