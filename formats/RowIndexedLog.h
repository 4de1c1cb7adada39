#pragma once
// The shared machinery of the file sources whose entries are rows of text (tab-separated,
// comma-separated and W3C logs): the file state, the index of row starts with its stream, the
// index build and the reading of one row. Each source gives its own row scanner (where rows
// end) and field reader (what a row holds).
//
// The build reads the file a window at a time with its own reader and without the source's
// lock, and takes the lock once for every batch of rows it appends, so that other threads read
// entries while the index grows.

#include "core/IndexReadWindow.h"
#include "core/LogSourceBatchRead.h"
#include "core/LogSourceRunRead.h"
#include "core/MmioFile.h"
#include "formats/FileLogSource.h"
#include "formats/RowScanner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The refusal of a file that begins with the byte order mark of UTF-16 or UTF-32 (the first
// size bytes given), as the plain text source words it; null for any other start.
const char* UnsupportedByteOrderMark(const unsigned char* bytes, std::size_t size);

class RowIndexedLog : public IndexedFileLog, public LogSourceBatchRead {
public:
    // Opens the file as a fresh source would: forgets the index and what was read of the file
    // before (the file at the path may be another one now), then reads its head (OpenHead).
    const char* Open(const char* path) final;
    // Opens the file again for a build that goes on with the index: reads its head again.
    const char* Reopen(const char* path) override;
    bool IsOpen() override;
    // Closes the reader and clears the file state; the index and the columns stay.
    void Close() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;
    // The rows of a run come from one read under one lock.
    void ReadEntries(unsigned first, unsigned count, LogEntry* const* entries, int column) override;
    int GetEntryTypeCount() override { return 1; }
    int GetDefaultNavigationType() override { return 0; }
    int CountEntriesOfType(int t) override { return static_cast<int>(GetEntryCount()); }

    bool UseFixedFont() override { return false; }

protected:
    // growthThreshold: growth beyond this many bytes answers 1 in CheckFileChange.
    explicit RowIndexedLog(std::uint64_t growthThreshold) : IndexedFileLog(growthThreshold) {}

    // The hooks of each source, called with the lock held.

    // Opens the file at path (OpenFile) and reads what stands before the rows (the title row,
    // the directives); answers the failure text, or null.
    virtual const char* OpenHead(const char* path) = 0;
    // Forgets what OpenHead read, as a source that never opened a file.
    virtual void ForgetHead() = 0;

    // A scanner of the rows with the current options.
    virtual std::unique_ptr<RowScanner> MakeScanner() = 0;
    // Where the first row begins (after the title row or the directives).
    virtual std::uint64_t DataStart() = 0;
    // Where an incremental pass over an empty index begins; false when that cannot be read.
    virtual bool FindDataStart(std::uint64_t& offset)
    {
        offset = DataStart();
        return true;
    }
    // Fills an entry of the source's class from the bytes of one row; column: the only column
    // the caller needs, -1 for all.
    virtual bool FillEntry(const char* data, std::size_t size, LogEntry* entry, int column) = 0;

    // Closes, stores the path, reads the file state and opens the reader; refuses a file of
    // UTF-16 or UTF-32 text. Answers the failure text, or null.
    const char* OpenFile(const char* path);
    // Reads the bytes [offset, offset + length) through the source's reader into buffer.
    // False when nothing can be read.
    bool ReadBytes(std::uint64_t offset, std::uint64_t length, std::string& buffer);
    // The bytes of the rows first .. first + count - 1 and where each begins, for a source that
    // offers LogSourceRunRead (which sets the run's decoder); false as ReadRun answers false.
    bool ReadRunBytes(unsigned first, unsigned count, EntryRun& run);

    // The line end decides where rows start.
    std::string IndexOptions() override;

    MmioFile reader_;

    bool loadSaveIndex_ = true;
    int indexReserveKB_ = 4000;
    char lineEnd_ = '\n';
    int lineEndingChoice_ = 0;

private:
    // What a build takes under the lock when it begins: the file's size and last write time, the
    // seal's begin and the entry count.
    struct BuildStart {
        std::uint64_t size;
        std::uint64_t lastWrite;
        std::uint64_t sealBegin;
        std::size_t count;
        // The file the build's reader opened, when it could be looked at.
        FileIdentity file{};
        bool identified = false;
    };
    // Appends the rows of [offset, begun.size) to the index; see the .cpp.
    void IndexRows(MmioFile& reader, RowScanner& scanner, std::uint64_t offset, const BuildStart& begun,
                   IndexProgressFn progress, void* context);
    // Whether the file from the last indexed row on is as the index holds it; see the .cpp.
    bool EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first);

    // The build's own, used only while it has its turn and without the lock: the path its
    // reader opens, the reader (kept open between builds), its window, the rows of a window
    // and the scanner with the options it was made under.
    std::string buildPath_;
    MmioFile buildReader_;
    std::unique_ptr<IndexReadWindow> buildWindow_;
    std::vector<std::uint64_t> buildRows_;
    std::unique_ptr<RowScanner> buildScanner_;
    std::uint64_t scannerOptions_ = 0;

    std::string readBuffer_;
    // The bytes of the rows ReadEntries reads at once; used under the lock.
    std::string runBuffer_;
};
