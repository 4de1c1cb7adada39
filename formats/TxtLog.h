#pragma once
// Any text file as a list of lines: one entry per line, one column ("Text"), one entry type
// ("Lines"). The encoding comes from the byte order mark: single-byte text, UTF-8 and UTF-16LE
// are read, other Unicode forms refused; a file without a mark whose first bytes are valid
// UTF-8 is read as UTF-8. Lines end at a configurable character; line ends are
// trimmed and tabs expanded. The index of line starts is built on the indexing thread and
// kept in the file's index stream.

#include "core/ImageList.h"
#include "core/IndexReadWindow.h"
#include "core/LogFileReader.h"
#include "core/LogSourceBatchRead.h"
#include "core/LogSourceRunRead.h"
#include "formats/FileLogSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TxtLogEntry;

enum TxtEncoding : int {
    TxtEncodingUnknown = 0,
    TxtEncodingAscii = 1,
    TxtEncodingUtf16LE = 2,
    TxtEncodingUtf16BE = 3,
    TxtEncodingUtf8 = 4,
    TxtEncodingUtf32BE = 5,
    TxtEncodingUtf32LE = 6,
};

// "ASCII", "UTF-16LE" ...; "Not found" for other values.
const char* TxtEncodingText(int encoding);
// Bytes of the encoding's byte order mark.
unsigned TxtEncodingMarkLength(int encoding);

class TxtLog : public IndexedFileLog, public LogSourceBatchRead, public LogSourceRunRead {
public:
    // Growth of more than this answers 1 in CheckFileChange.
    static constexpr std::uint64_t kGrowthThreshold = 0x100000;
    // Tab sizes beyond this are taken as this (the option keeps what was typed).
    static constexpr int kMaxTabSize = 64;

    TxtLog();
    ~TxtLog() override;

    // The one TxtLog that exists, or null; its entries read the file's time through it.
    static TxtLog* Current() { return current_.load(); }

    const char* GetTypeName() override { return "Text File"; }
    // Opens the file as a fresh source would: nothing read of a file before stays (the file at
    // the path may be another one now).
    const char* Open(const char* path) override;
    // Opens the file again for a build that goes on with the index.
    const char* Reopen(const char* path) override;
    bool IsOpen() override;
    void Close() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    int GetPropertyCount() override { return 7; }
    const char* GetPropertyName(int i) override;
    const char* GetPropertyValue(int i) override;

    int GetOptionCount() override { return 4; }
    const char* GetOptionName(int i) override;
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override;
    const char* GetOptionChoice(int i, int k) override;

    int GetColumnCount() override { return 1; }
    const char* GetColumnName(int i) override { return "Text"; }
    const char* GetColumnLabel(int i) override { return "Text"; }
    int GetColumnWidth(int i) override { return -1; }
    int GetColumnAlignment(int i) override { return 0; }
    int GetColumnOrder(int i) override { return 0; }
    Icon* GetColumnIcon(int i) override { return columnImages_.GetIcon(i); }
    Icon* GetColumnAltIcon(int i) override { return columnImages_.GetIcon(i); }
    int GetTimeColumn() override { return -1; }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return -1; }

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;
    // Single-byte and UTF-8 text: the lines of a run come from one read under one lock.
    void ReadEntries(unsigned first, unsigned count, LogEntry* const* entries, int column) override;
    // Single-byte and UTF-8 text: the bytes of a run of lines, made into entries by a decoder
    // that trims and expands as ReadEntry does.
    bool ReadRun(unsigned first, unsigned count, EntryRun& run) override;

    int GetEntryTypeCount() override { return 1; }
    int GetDefaultNavigationType() override { return 0; }
    const char* GetEntryTypeName(int t) override { return "Lines"; }
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(t); }
    int CountEntriesOfType(int t) override { return static_cast<int>(GetEntryCount()); }

    bool UseFixedFont() override { return true; }

    TxtEncoding GetEncoding();

protected:
    std::string IndexOptions() override;

private:
    using LineScanner = bool (TxtLog::*)(std::uint64_t offset, std::uint64_t& length);
    using LineReader = bool (TxtLog::*)(std::uint64_t offset, std::uint64_t length, std::string& text);

    // Under the lock: opens the file at path and reads its encoding; the index stays.
    const char* OpenFile(const char* path);
    bool ScanLineBytes(std::uint64_t offset, std::uint64_t& length);
    bool ScanLineUtf16(std::uint64_t offset, std::uint64_t& length);
    bool ReadLineBytes(std::uint64_t offset, std::uint64_t length, std::string& text);
    bool ReadLineUtf16(std::uint64_t offset, std::uint64_t length, std::string& text);
    // Indexes the lines from offset on, a window of the file at a time; see the .cpp.
    bool IndexLines(ScopedLock& lock, std::uint64_t offset, bool lastIndexed, bool reopen, IndexProgressFn progress,
                    void* context);
    void ChooseLineFunctions();
    bool StartsAsUtf8WithoutMark();
    // What measuring the end of the file again takes from under the lock: where the first line
    // begins, and how lines end.
    struct EndScan {
        std::uint64_t first = 0;
        char lineEnd = '\n';
        bool utf16 = false;
    };
    // Whether the file from the last indexed line on is as the index holds it; see the .cpp.
    bool EndAsIndexed(const IndexBuildLook& seen, const EndScan& scan);

    static std::atomic<TxtLog*> current_;

    ImageList columnImages_;
    ImageList typeImages_;
    LogFileReader reader_;

    bool loadSaveIndex_ = true;
    int tabSize_ = 4;
    char lineEnd_ = '\n';
    int lineEndingChoice_ = 0;
    std::uint64_t cacheLimit_ = 0x80000000ull;

    // The bytes of the lines ReadEntries reads at once; used under the lock.
    std::string runBuffer_;
    // The decoder ReadRun hands out, kept while the tab size stays.
    std::shared_ptr<const EntryRunDecoder> runDecoder_;

    TxtEncoding encoding_ = TxtEncodingUnknown;
    // Bytes before the first line: the mark's, 0 for UTF-8 without one.
    unsigned markLength_ = 0;
    LineScanner scanLine_ = &TxtLog::ScanLineBytes;
    LineReader readLine_ = &TxtLog::ReadLineBytes;

    // The build's own, used only while it has its turn and without the lock: the path its
    // files are opened on, its window and reader (kept open between builds), the lines a
    // window holds, and the file the source's reader is put on.
    std::string buildPath_;
    std::unique_ptr<IndexReadWindow> buildWindow_;
    MmioFile buildReader_;
    std::vector<std::uint64_t> buildFound_;
    MmioFile spareReader_;
};
