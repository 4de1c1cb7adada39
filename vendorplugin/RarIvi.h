#pragma once
// The source of the vendor's RarIvi files (versions 8 to 10): opens a file, checks its
// header, builds or loads the index of its lines with the topics, thread names and format
// texts they define, and reads lines into RarIviLine objects.
//
// Nothing of the file is trusted: a line header whose lengths do not fit the line, or whose
// variable part runs past its bytes, is corrupt (versions 8 and 9 stop the scan there, version
// 10 skips to the next sound header); the saved index is used only when its counts fit its
// size and its offsets fit the file.

#include "core/ImageList.h"
#include "core/LogFileDigest.h"
#include "platform/FileInfo.h"
#include "vendorplugin/RarIviFormat.h"
#include "vendorplugin/RarIviTextMap.h"
#include "vendorplugin/RarIviWindow.h"
#include "vendorplugin/VendorFileSource.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RarIviLine;

class RarIvi : public VendorFileSource {
public:
    static constexpr char kTypeName[] = "QORV.Rarivi";
    static constexpr char kIndexStreamName[] = "VarnexData";
    static constexpr std::uint32_t kIndexStreamMagic = 0x20041227;
    static constexpr std::uint32_t kStreamSaveThreshold = 102400;
    static constexpr std::uint64_t kGrowthThreshold = 1048576;
    static constexpr std::size_t kScanWindow = 512 * 1024;
    // Entries read in order move through the window; the part kept behind serves a view that
    // scrolls back, and the rest keeps a refill's copy of kept bytes small.
    static constexpr std::size_t kReadWindow = 256 * 1024;
    static constexpr std::size_t kReadLookBehind = 32 * 1024;

    // What reading a line header yields besides the entry's fields.
    struct LineInfo {
        std::uint32_t headerLength = 0;
        std::uint32_t messageLength = 0;
        std::uint32_t trailerLength = 0;
        std::uint32_t fileReference = 0;
        std::uint32_t functionReference = 0;
        // Known from the name caches, so reading the entry need not look again: the text so
        // far is ASCII with no '{', and the file name is ASCII (false: not known).
        bool textPlain = false;
        bool fileAscii = false;
    };

    RarIvi();
    ~RarIvi() override;

    const char* GetTypeName() override { return kTypeName; }
    // Opens the log as a fresh source would: nothing read of a log before stays (the file at the
    // path may be another one now).
    const char* Open(const char* path) override;
    // Opens the log again for a build that goes on with the index: reads its header again.
    const char* Reopen(const char* path) override;
    const char* GetDescription() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    int GetPropertyCount() override { return 20; }
    const char* GetPropertyName(int i) override;
    const char* GetPropertyValue(int i) override;

    int GetOptionCount() override { return 6; }
    const char* GetOptionName(int i) override;
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override;
    const char* GetOptionChoice(int i, int k) override;

    int GetColumnCount() override { return 15; }
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int i) override;
    int GetColumnAlignment(int i) override { return i >= 7 && i < 15 ? 1 : 0; }
    int GetColumnOrder(int i) override;
    Icon* GetColumnIcon(int i) override { return columnImages_.GetIcon(i); }
    Icon* GetColumnAltIcon(int i) override { return columnImages_.GetIcon(i + 17); }
    int GetTimeColumn() override { return 2; }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return 1; }

    LogEntry* CreateEntry() override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;

    int GetEntryTypeCount() override { return rarivi::kTypeCount; }
    int GetDefaultNavigationType() override { return 8; }
    const char* GetEntryTypeName(int t) override { return rarivi::TypeName(t); }
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(t); }
    int CountEntriesOfType(int t) override;

    int CheckFileChange() override;
    bool UseFixedFont() override { return false; }
    int GetBookmarkCount() override { return 0; }
    const char* GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence) override { return nullptr; }

    // What the entries read; the options without the lock.
    bool FullFilePaths() const { return fullFilePaths_.load(std::memory_order_relaxed); }
    bool SequenceNumbers() const { return sequenceNumbers_.load(std::memory_order_relaxed); }
    std::int32_t TimeZoneBias() const { return timeZoneBias_.load(std::memory_order_relaxed); }
    // Under the lock: the topic text of an id ("" for a negative one, the id in decimal when
    // unknown), and the thread name that applies to an entry ("" when none).
    std::string GetTopicText(std::uint16_t topicId);
    std::string GetThreadName(std::uint32_t threadId, std::uint32_t entryNumber);

    std::vector<std::string> GetSourceDirectories();

    // For tests and diagnostics: the offset of entry n's line (0 beyond the index), and the
    // bytes the index scan and the entry reads take from the file at a time.
    std::uint32_t GetLineOffset(unsigned n);
    void SetWindowSizes(std::size_t scan, std::size_t read);
    // Writes the index stream now (a build writes it only after many new lines).
    bool SaveIndex();

protected:
    bool FileIsOpen() override { return stream_.IsOpen(); }
    void CloseFile() override { stream_.Close(); }
    // The indexed bytes begin with the first line: the file header is read at the open, not by
    // the index.
    std::uint64_t FirstLineOffset() override { return rarivi::kFileHeaderSize; }

private:
    // Line headers (RarIviRead.cpp) of a file of the version given. 1 read, 0 nothing (more) to
    // read, -1 corrupt. The build passes its own copy of the version, taken under the lock.
    int ReadLineHeader(std::uint16_t version, RarIviWindow& file, std::uint32_t offset, RarIviLine& line,
                       LineInfo& info);
    int ReadLineHeaderV8(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info);
    int ReadLineHeaderV9(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info);
    int ReadLineHeaderV10(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info);
    int ReadCorruptLineHeaderV10(RarIviWindow& file, std::uint32_t offset, RarIviLine& line, LineInfo& info);
    bool GetLineHeader(std::uint32_t offset, RarIviLine& line, LineInfo& info);
    // plain: the name came from the cache, ASCII (and for a function name without '{').
    bool ResolveName(std::uint32_t reference, RarIviTextMap& cache, bool file, RarIviLine& line, bool& plain);
    bool ReadName(std::uint32_t reference, RarIviTextMap& cache, bool file, RarIviLine& line);
    bool GetEntry(std::uint32_t n, RarIviLine& line);
    void FormatMsgPrefix(RarIviLine& line);

    // Under the lock: opens the log at path and checks its header; the index stays unless the
    // header is not one of a log read here.
    const char* OpenFile(const char* path);

    // The index (RarIviIndex.cpp).
    void ResetIndex();
    bool LoadIndex();
    // Whether the file from the last indexed line on is as the index holds it; see the .cpp.
    bool EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first, std::uint16_t version);

    // The size and times of the file at path and its header (zeros past a short file), read
    // without the lock; UseFileHeader keeps them, under it.
    static bool ReadFileHeader(const std::string& path, FileInfo& info,
                               std::uint8_t (&header)[rarivi::kFileHeaderSize]);
    void UseFileHeader(const FileInfo& info, const std::uint8_t (&header)[rarivi::kFileHeaderSize]);
    // The header's time-zone bias of the log's origin.
    std::int32_t LogBias() const;
    void SetTimeZone(const char* text);
    std::string TimeZoneChoiceText(int choice);

    // Entries are read where the view asks, forwards or backwards.
    RarIviWindow stream_{kReadWindow, kReadLookBehind};
    std::size_t scanWindow_ = kScanWindow;
    // The build's own, used only while it has its turn and without the lock: the path its
    // window opens, the window (kept open between builds) with the size it was given, and the
    // line its headers are read into.
    std::string buildPath_;
    RarIviWindow buildScan_{kScanWindow, kLogFileDigestBytes};
    std::size_t buildScanSize_ = kScanWindow;
    std::unique_ptr<RarIviLine> buildLine_;
    // Under the lock: CheckFileChange reads them again. A build takes copies of what it needs.
    std::uint8_t header_[rarivi::kFileHeaderSize] = {};
    std::uint16_t version_ = 0;

    std::uint32_t typeCounts_[rarivi::kTypeCount] = {};
    std::map<std::int16_t, std::string> topics_;
    std::multimap<std::uint32_t, std::pair<std::uint32_t, std::string>> threadNames_;
    std::set<std::uint32_t> startStopEntries_;
    RarIviTextMap formatTexts_;
    RarIviTextMap functionNameCache_;
    RarIviTextMap fileNameCache_;
    std::vector<std::uint8_t> parameters_;

    bool loadSaveFullIndex_ = true;
    std::atomic<bool> fullFilePaths_{false};
    std::atomic<bool> sequenceNumbers_{false};
    bool functionNames_ = true;
    std::atomic<std::int32_t> timeZoneBias_{0};
    std::int32_t timeZoneChoice_ = 1;
    std::vector<std::string> sourceDirectories_;

    ImageList columnImages_;
    ImageList typeImages_;
};
