#pragma once
// The bookmark file: an XML document of "Bookmark" elements (entry number and description)
// under "BookmarkDoc", with CR LF line ends. The same bytes are kept in a log's own stream
// "VarnexBookmarks" (platform/StreamStore.h) and in the "*.Bkm.xml" files the user exports.

#include "view/data/Bookmark.h"

#include <string>
#include <vector>

inline constexpr const char* BookmarkStreamName = "VarnexBookmarks";

// Where bookmarks are read or written: a file, or with a stream name the named stream of the
// log file at path.
struct BookmarkLocation {
    std::string path;
    std::string stream;

    static BookmarkLocation File(std::string path) { return {std::move(path), {}}; }
    static BookmarkLocation LogStream(std::string logPath) { return {std::move(logPath), BookmarkStreamName}; }
};

// The document's text with line feeds (the file holds each as CR LF).
std::string FormatBookmarkText(const BookmarkSet& bookmarks);
// Parses a document in place (text is consumed); throws XmlParserError.
std::vector<Bookmark> ParseBookmarkText(std::string text);

// False without a message when the file or stream cannot be opened (errno tells why); a
// document that does not parse shows the parser's message in a box and answers false. out is
// replaced only on success.
bool ReadBookmarkFile(const BookmarkLocation& location, std::vector<Bookmark>& out);
// Replaces the file or stream whole; false when it cannot be written.
bool WriteBookmarkFile(const BookmarkLocation& location, const BookmarkSet& bookmarks);
