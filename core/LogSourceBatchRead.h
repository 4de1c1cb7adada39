#pragma once
// An optional service of a source: reading a run of entries at once, under one lock and with
// one read of the file, where reading entry by entry would pay both for every entry. The
// filter pipeline asks for it with dynamic_cast and reads entry by entry without it. It is no
// part of the plug-in contract (LogSource's slots stay as they are).

class LogEntry;

class LogSourceBatchRead {
public:
    // Fills entries[0] .. entries[count - 1] (made by this source) with the entries first ..
    // first + count - 1, each exactly as LogSource::ReadEntry(number, entry, column) would.
    virtual void ReadEntries(unsigned first, unsigned count, LogEntry* const* entries, int column) = 0;

protected:
    ~LogSourceBatchRead() = default;
};
