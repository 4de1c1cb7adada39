#pragma once
// What the file sources share: their lock, the path, the file state and the texts built from
// them; and, for the sources that index entry offsets, the index with its stream and the
// growth test.

#include "core/IndexBuildState.h"
#include "core/LogGrowthMark.h"
#include "core/LogSource.h"
#include "core/LogSourceIndexedBytes.h"
#include "formats/FileState.h"
#include "formats/IndexWriterRecord.h"
#include "formats/OffsetIndex.h"
#include "platform/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <string>

class FileLogSource : public LogSource, public LogSourceReadExtent {
public:
    const char* GetPath() override;
    // The path and the size text in parentheses.
    const char* GetDescription() override;

    int GetBookmarkCount() override { return 0; }
    const char* GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence) override { return nullptr; }

    // Reads the size and times of the file again; false when it cannot be read.
    bool RefreshFileInfo();
    // Takes no lock: entries without a time of their own ask for it, each of them, while a
    // reader may hold the lock for a whole batch.
    FILETIME GetLastWriteTime();
    // The file size taken last: entries are read up to it.
    std::uint64_t GetReadExtent() override;

protected:
    // A failure text built for this call alone, in storage of the calling thread.
    static const char* Fail(std::string text);
    // Forgets the file state when the file is closed.
    void ClearFileState();

    CriticalSection section_;
    // Set while a build runs (IndexBuildTurn); its own members are used without the lock.
    std::atomic<bool> building_{false};
    std::string path_;
    // Written only through RefreshFileInfo and ClearFileState, which keep lastWrite_ equal to
    // its last write time.
    FileState file_;

private:
    std::atomic<std::uint64_t> lastWrite_{0};
};

class IndexedFileLog : public FileLogSource, public LogSourceIndexedBytes {
public:
    unsigned GetEntryCount() override;
    bool GetIndexedBytes(std::uint64_t& begin, std::uint64_t& end) override;
    std::uint64_t GetIndexedBytesBegin() override { return 0; }
    bool GetIndexedContent(IndexedContent& content) override;
    // 1 when the file grew by more than the source's threshold, -1 when it shrank or cannot
    // be read, else 0.
    int CheckFileChange() override;

    // The index stream with the record of its writer and of the bytes it rests on; a stream
    // that another writer (or no known writer) left, or whose bytes the file no longer holds,
    // is not loaded.
    bool SaveIndexStream();
    bool LoadIndexStream();

protected:
    explicit IndexedFileLog(std::uint64_t growthThreshold) : growthThreshold_(growthThreshold) {}

    // Under the lock, when the source opens a file afresh: forgets the index and what its
    // builds learnt of the file they read, as a source that never read it. The index's memory
    // goes to spare (an empty index), which the caller frees once it has let the lock go.
    void ForgetIndex(OffsetIndex& spare);
    // Under the lock, when a full build begins: empties the index, takes the first bytes it
    // will rest on, which its save checks again, and the options it is built under.
    void StartIndex();
    // Under the lock, when a build goes on with the index: an index grown under other options
    // than it began with is never saved. The options are compared only when they may have
    // changed since (OptionsChanged), so a build under the same ones builds no text.
    void ContinueIndex();
    // Under the lock, whenever an option that IndexOptions reads may have changed: the next
    // build compares them again and reads the file, whatever the last build left.
    void OptionsChanged();
    // Counts the calls of OptionsChanged: what a build made under some options is made again
    // once it differs.
    std::uint64_t OptionsVersion() const { return optionsVersion_; }

    // Who writes this source's index: its type name; a profile-driven source adds the hash of
    // its profile. The options are filled in by the save and the load.
    virtual IndexWriterRecord IndexWriter() { return {GetTypeName(), {}, {}}; }
    // Under the lock: the options that decide where entries start, as a text; empty for a
    // source that has none.
    virtual std::string IndexOptions() { return {}; }

    OffsetIndex index_;
    // The notes of the bytes the index's builds read (under the lock).
    IndexSeal seal_;
    // Where the last build that reached the end of the file left off (under the lock).
    IndexBuildMark built_;

private:
    std::uint64_t growthThreshold_;
    // The first bytes of the file when the index began (or the loaded stream's record).
    LogFileDigest indexHead_;
    // The options the index was begun under, and whether a build went on under others.
    std::string indexOptions_;
    bool mixedOptions_ = false;
    // Whether the options are known to be those indexOptions_ was compared with last.
    bool optionsCompared_ = false;
    std::uint64_t optionsVersion_ = 0;
};
