#pragma once
// An optional service of a file source that indexes entry offsets: which bytes of the file its
// index rests on. A build that goes on reads from the last indexed entry's start, so the bytes
// before it must be those the index was built from; the last entry itself may still be
// written. The program's refresh asks for it with dynamic_cast, to know the file again by
// those bytes; it is no part of the plug-in contract.

#include "core/LogFileDigest.h"

#include <cstdint>

class LogSourceIndexedBytes {
public:
    // begin: the file's start, or its first entry where the file's header holds fields that
    // its writer updates in place; end: the start of the last indexed entry. False while
    // nothing is indexed.
    virtual bool GetIndexedBytes(std::uint64_t& begin, std::uint64_t& end) = 0;
    // That begin, known once the source is open, before anything is indexed.
    virtual std::uint64_t GetIndexedBytesBegin() = 0;
    // The digests of those bytes as the builds read them, taken from their own buffers
    // (IndexSeal::Content), so that bytes written again after a build read them do not pass
    // for what its index rests on. False while nothing is indexed, or when the builds did not
    // take them: the caller then takes them of the file.
    virtual bool GetIndexedContent(IndexedContent& content) { return false; }

protected:
    ~LogSourceIndexedBytes() = default;
};
