#pragma once
// A text log cut into entries by regular expressions: the entry types of "RegExProfiles.xml"
// (a name, a colour and an expression each). The log is read in windows of twice the maximum
// match size that slide over one large buffer; every match is an entry of its type and the
// expression's groups are columns. Records are 8 bytes (32-bit offset, 16-bit length, type),
// so only the first 4 GiB of a file are indexed, and only the first 256 entry types are used.
// The records can be kept in the file's "VarnexData" stream, loaded only when its writer
// record names this type and these profiles.

#include "core/ImageList.h"
#include "core/LogSourceIndexedBytes.h"
#include "core/MmioFile.h"
#include "formats/FileLogSource.h"
#include "textlogs/RegExWindowScanner.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IndexReadWindow;

namespace regexlog {

struct IndexRecord {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint8_t type;
    std::uint8_t reserved;
};
static_assert(sizeof(IndexRecord) == 8);

struct ColumnInfo {
    std::string name;
    int width;
    int alignment;
    int order;
};

class RegExLog : public FileLogSource, public LogSourceIndexedBytes {
public:
    static constexpr std::uint64_t kGrowthThreshold = 0x100000;
    // The largest "Max Match Size(KB)": windows stay below 64 KiB, so lengths fit 16 bits.
    static constexpr int kMaxMatchSizeKB = 32;
    static constexpr std::size_t kMaxEntryTypes = 256;
    // Records are 32-bit offsets: the scan ends here.
    static constexpr std::uint64_t kIndexLimit = 0x100000000ull;
    // A build saves the stream only when it added more records than this.
    static constexpr std::size_t kSaveThreshold = 1000;
    static constexpr char kStreamName[] = "VarnexData";
    static constexpr std::uint32_t kStreamMagic = 0x20041124;

    RegExLog();
    ~RegExLog() override;

    const char* GetTypeName() override { return "Regular Expression Parsed Logs"; }
    // Opens the file as a fresh source would: nothing read of a file before stays (the file at
    // the path may be another one now).
    const char* Open(const char* path) override;
    // Opens the file again for a build that goes on with the index.
    const char* Reopen(const char* path) override;
    bool IsOpen() override;
    void Close() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    int GetPropertyCount() override { return 6; }
    const char* GetPropertyName(int i) override;
    const char* GetPropertyValue(int i) override;

    int GetOptionCount() override { return 3; }
    const char* GetOptionName(int i) override;
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override { return i == 0 ? 2 : 0; }
    const char* GetOptionChoice(int i, int k) override;

    int GetColumnCount() override;
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int i) override;
    int GetColumnAlignment(int i) override;
    int GetColumnOrder(int i) override;
    Icon* GetColumnIcon(int i) override;
    Icon* GetColumnAltIcon(int i) override;
    int GetTimeColumn() override { return -1; }
    int GetMessageColumn() override;
    int GetContextColumn() override { return -1; }

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;
    unsigned GetEntryCount() override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;
    bool GetIndexedBytes(std::uint64_t& begin, std::uint64_t& end) override;
    bool GetIndexedContent(IndexedContent& content) override;
    std::uint64_t GetIndexedBytesBegin() override { return 0; }

    int GetEntryTypeCount() override;
    int GetDefaultNavigationType() override { return 0; }
    const char* GetEntryTypeName(int t) override;
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(0); }
    int CountEntriesOfType(int t) override { return -1; }

    int CheckFileChange() override;
    bool UseFixedFont() override { return false; }

    COLORREF GetEntryTypeColor(int t);
    // The window size of the index build: twice the maximum match size.
    std::size_t GetWindowSize();

    bool SaveIndex();
    bool LoadIndex();
    // Who writes this log's index under the options as they are now.
    IndexWriterRecord IndexWriter();
    void ClearIndex();

private:
    // Under the lock: reads the profiles again and opens the file at path; the index stays.
    const char* OpenFile(const char* path);
    // Under the lock: forgets the index and what the builds learnt of the file they read, as a
    // source that never read it. The records go to spare, which the caller frees once it has
    // let the lock go.
    void ForgetIndex(std::vector<IndexRecord>& spare);
    // Under the lock: the options that decide where records are found, as a text.
    std::string IndexOptions() const;
    // Reads the profiles again; an empty text on success, else the open's error.
    std::string LoadProfiles();
    // What a build takes under the lock when it begins: the file's size and last write time, the
    // window size and the record count.
    struct BuildStart {
        std::uint64_t size;
        std::uint64_t lastWrite;
        std::size_t window;
        std::size_t count;
    };
    // Scans from start to the end of the file, without the lock; see the .cpp.
    void IndexRecords(std::uint64_t start, const BuildStart& begun, IndexProgressFn progress, void* context);
    // Under the lock: where a scan that keeps the first kept records goes on, after them.
    std::uint64_t ScanResumes(std::size_t kept) const;
    // The scan itself, handing each block's records to take; see the .cpp.
    template <class Take>
    bool ScanRecords(std::uint64_t start, std::uint64_t limit, std::size_t window, Take&& take);
    // What scanning the end of the file again takes from under the lock: where a build that
    // went on would begin, whether the last record is open (and so scanned again) and that
    // record, and the window size.
    struct EndScan {
        std::uint64_t start = 0;
        bool open = false;
        IndexRecord record{};
        std::size_t window = 0;
    };
    // Whether the file from where a build would go on is as the index holds it; see the .cpp.
    bool EndAsIndexed(const IndexBuildLook& seen, const EndScan& scan);
    // Appends the records under the lock; false when memory runs out. lastOpen: the last of
    // them reached the end of the data. read: the block they were found in, which the seal
    // notes the bytes before them from.
    bool Append(const std::vector<IndexRecord>& records, bool lastOpen, const IndexReadWindow& read);

    ImageList columnImages_;
    ImageList typeImages_;
    MmioFile reader_;
    bool loadSaveIndex_ = true;
    int reserveKB_ = 4000;
    std::size_t maxMatchSize_ = 4096;
    std::vector<EntryType> types_;
    // A hash of the profiles the types came from: an index stream of other profiles is not loaded.
    std::string profilesHash_;
    std::vector<IndexRecord> index_;
    // The first bytes of the file when the index began (or the loaded stream's record), which
    // a save checks again.
    LogFileDigest indexHead_;
    // The notes the index's builds took of the bytes they read (or the loaded stream's record).
    IndexSeal indexSeal_;
    // The options the index was begun under (under the lock), and whether a build went on
    // under others: such an index is never saved.
    std::string indexOptions_;
    bool mixedOptions_ = false;
    // The last record reached the end of the data when it was made: the text may have been
    // still being written, so the next incremental build drops it and scans it again (and the
    // stream never keeps it).
    bool lastRecordOpen_ = false;
    // While a build scans an open last record again: the first records it appends replace it.
    bool replaceLastRecord_ = false;
    std::vector<ColumnInfo> columns_;
    int messageColumn_ = -1;
    // The notice that only the first 4 GiB are indexed is given once.
    std::atomic<bool> limitNoticeGiven_{false};
    // Whether the options are those indexOptions_ was compared with last.
    bool optionsCompared_ = false;
    // Where the last build that reached the end of the file left off (under the lock).
    IndexBuildMark built_;

    // The build's own, used only while it has its turn and without the lock: the path its file
    // opens, the file (kept open between builds), the entry types with the hash of the
    // profiles they came from, the buffer with its size, the scanner of those types, and the
    // matches and records of a block.
    std::string buildPath_;
    MmioFile buildFile_;
    std::vector<EntryType> buildTypes_;
    std::string buildTypesHash_;
    std::unique_ptr<IndexReadWindow> buildBuffer_;
    std::size_t buildBufferSize_ = 0;
    std::unique_ptr<WindowScanner> buildScanner_;
    std::vector<WindowMatch> buildMatches_;
    std::vector<IndexRecord> buildRecords_;
};

} // namespace regexlog
