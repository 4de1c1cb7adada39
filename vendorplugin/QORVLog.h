#pragma once
// The source of the vendor's binary trace logs (".qorvlog", majors 2 and 3): opens a log,
// reads its header and metadata, builds or loads the index of its lines and reads single
// lines into QORVLogEntry objects.
//
// Nothing in the file is trusted: every length and offset is checked against the line, the
// body or the file before it is used; references and links count only when they point to an
// earlier line, so no chain of them can loop; the index of the vendor's tool and the saved
// index stream are used only when their sizes and offsets fit the log.

#include "core/ImageList.h"
#include "core/LogFileReader.h"
#include "platform/FileInfo.h"
#include "platform/Guid.h"
#include "platform/PreadFile.h"
#include "vendorplugin/QORVBookmarks.h"
#include "vendorplugin/QORVContextField.h"
#include "vendorplugin/QORVFormat.h"
#include "vendorplugin/VendorFileSource.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Aes256Cipher;
class QORVLogEntry;
namespace qorv {
class BodyReader;
}

class QORVLog : public VendorFileSource {
public:
    static constexpr char kTypeName[] = "QORV.qorvlog";
    static constexpr char kIndexStreamName[] = "Ferrowick_Index";
    static constexpr std::uint32_t kIndexStreamMagic = 0x20090101;
    static constexpr char kVendorIndexSuffix[] = ".qorvlog_idx";
    // A build saves the stream only when it added more lines than this.
    static constexpr std::uint32_t kStreamSaveThreshold = 102400;
    // CheckFileChange answers 1 only for growth beyond this.
    static constexpr std::uint64_t kGrowthThreshold = 10485760;

    QORVLog();
    ~QORVLog() override;

    const char* GetTypeName() override { return kTypeName; }
    // Opens the log as a fresh source would: nothing read of a log before stays (the file at the
    // path may be another one now).
    const char* Open(const char* path) override;
    // Opens the reader again when it is closed, for a build that goes on with the index.
    const char* Reopen(const char* path) override;
    const char* GetDescription() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    int GetPropertyCount() override;
    const char* GetPropertyName(int i) override;
    const char* GetPropertyValue(int i) override;

    int GetOptionCount() override { return 9; }
    const char* GetOptionName(int i) override;
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override;
    const char* GetOptionChoice(int i, int k) override;

    int GetColumnCount() override;
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override;
    int GetColumnWidth(int i) override;
    int GetColumnAlignment(int i) override;
    int GetColumnOrder(int i) override { return i; }
    Icon* GetColumnIcon(int i) override;
    Icon* GetColumnAltIcon(int i) override;
    int GetTimeColumn() override { return 2; }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return 1; }

    LogEntry* CreateEntry() override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;

    int GetEntryTypeCount() override { return qorv::kTypeCount; }
    int GetDefaultNavigationType() override { return qorv::Error; }
    const char* GetEntryTypeName(int t) override { return qorv::TypeName(t); }
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(t); }
    int CountEntriesOfType(int t) override;

    int CheckFileChange() override;
    bool UseFixedFont() override { return false; }

    // The bookmarks of the vendor's file beside the log, read at the first count (QORVBookmarks.cpp);
    // each is placed by its time (entryIndex -1).
    int GetBookmarkCount() override;
    const char* GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence) override;
    // The bookmarks of the file beside logPath whose "uuid" is logUuid: none when the file is
    // missing or names another log; those read before a parse error are kept, those without
    // a time dropped.
    static QORVLogBookmarks LoadBookmarks(const std::string& logPath, const GuidBytes& logUuid, std::int32_t bias);

    // What the entries read. The options are read without the lock.
    bool FullFilePaths() const { return fullFilePaths_.load(std::memory_order_relaxed); }
    bool SequenceNumbers() const { return sequenceNumbers_.load(std::memory_order_relaxed); }
    std::int32_t TimeZoneBias() const { return timeZoneBias_.load(std::memory_order_relaxed); }
    // The topic's name or subsystem of a topic id, under the lock: "" for 0, the id in decimal
    // when the table lacks it.
    std::string GetTopicName(std::uint32_t topicId);
    std::string GetSubsystemName(std::uint32_t topicId);

    // For tests and diagnostics.
    std::uint32_t GetMetadataHead();
    bool IndexFromVendorFile();
    std::vector<std::string> GetSourceDirectories();
    std::uint64_t GetFileCacheLimit();
    // Writes the index stream now (a build writes it only after many new lines).
    void SaveEmbeddedIndex();

protected:
    bool FileIsOpen() override { return reader_.IsOpen(); }
    void CloseFile() override { reader_.Close(); }
    // The indexed bytes begin with the first line: the header's metadata head may be updated in
    // place as the log is written.
    std::uint64_t FirstLineOffset() override { return firstLine_; }

private:
    struct SecurityContext {
        std::string category;
        std::string keyName;
        std::string cipherName;
        std::vector<std::uint8_t> vector;
        // Made from the configured key on the first decryption after the line was decoded.
        std::shared_ptr<Aes256Cipher> cipher;
    };

    // Reading lines (QORVLogDecode.cpp).
    bool GetEntry(QORVLogEntry& entry, std::uint32_t offset, std::uint32_t mask);
    void DecodeLine(QORVLogEntry& entry, std::uint8_t typeByte, const std::uint8_t* body, std::uint32_t size,
                    std::uint32_t mask, bool nested);
    void DecodeMetadata(QORVLogEntry& entry, const std::uint8_t* body, std::uint32_t size);
    void DecodeMessageV2(QORVLogEntry& entry, const std::uint8_t* body, std::uint32_t size, std::uint32_t mask,
                         bool nested);
    void DecodeMessageV3(QORVLogEntry& entry, const std::uint8_t* body, std::uint32_t size, std::uint32_t mask);
    void ReadContextValues(qorv::BodyReader& body, QORVLogEntry& entry, unsigned count, bool read, bool nested);
    // A size string into out (a reference through the cache, else from the file).
    void ReadSizeString(qorv::BodyReader& body, StringCache& cache, const char* invalidText, std::string& out);
    // Keeps a string read at offset for the lines that refer to it, unless it is there already
    // or lies in the last indexed line or beyond: that line may yet be written again in place,
    // and a copy kept would outlive the change.
    void KeepString(StringCache& cache, std::uint32_t offset, std::string_view value);
    // Forgets every string kept (a build from the start reads the file anew).
    void ForgetStrings();
    // A string of an earlier message line of a major 2 log, through a nested read that
    // resolves no reference of its own. Empty when the line is not earlier or cannot be read.
    bool ReadNestedLine(std::uint32_t offset, std::uint32_t below, std::uint32_t mask);
    void SubstituteV2(QORVLogEntry& entry, std::string_view block);
    void SubstituteV3(QORVLogEntry& entry, std::string_view block, const std::vector<std::string>& values);
    void DecryptV2(QORVLogEntry& entry, std::uint32_t contextOffset, std::string_view block);
    void ApplyPrefix(QORVLogEntry& entry);
    bool FollowMetadataChain(std::uint32_t offset);

    // The index (QORVLogIndex.cpp).
    bool ReadIndexFile(const GuidBytes& guid, std::uint32_t& metadataOffset);
    bool LoadEmbeddedIndex();
    void FillIndexGap(std::uint32_t i);
    void CountLine(std::uint32_t offset, int type);
    void ResetCounts();
    // Reads the line header at offset through the reader; 1 when sound (see ParseLineHeader).
    int ReadLineHeader(std::uint32_t offset, qorv::LineHeader& header);
    // Decodes the metadata line whose header was just read, registering what it defines.
    bool DecodeMetadataAt(std::uint32_t offset, const qorv::LineHeader& header);
    // The same from the line's body read already.
    bool DecodeMetadataFrom(std::uint32_t offset, const qorv::LineHeader& header, const std::uint8_t* body);
    // Scans from position to the end, a window at a time; the lock is taken once per window.
    // sealBegin: where the bytes the index rests on begin.
    bool Scan(std::uint64_t position, std::uint64_t fileSize, std::size_t count, std::uint64_t sealBegin,
              IndexProgressFn progress, void* context);
    // Whether the file from the last indexed line on is as the index holds it; see the .cpp.
    bool EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first);

    const char* OpenFailure(std::string text);
    void ClearState();
    // Under the lock: forgets all the source read of a log (its header, names, strings, counts
    // and bookmarks), as a source that never opened one; the options stay.
    void ForgetLog();
    bool RefreshFileInfo();
    // Under the lock: keeps the size and times read of the file.
    void UseFileInfo(const FileInfo& info);
    void SetTimeZone(const char* text);
    std::string TimeZoneChoiceText(int choice);
    GuidBytes HeaderGuid();

    LogFileReader reader_;
    std::uint8_t header_[qorv::kFileHeaderSize] = {};
    std::uint32_t firstLine_ = 0;
    std::uint8_t major_ = 0;
    std::uint8_t minor_ = 0;
    std::uint32_t metadataHead_ = 0;
    std::int16_t headerBias_ = 0;
    bool indexFromVendorFile_ = false;

    std::uint32_t indexStride_ = 0;
    std::uint32_t typeCounts_[qorv::kTypeCount] = {};
    std::uint32_t countedLines_ = 0;
    std::set<std::uint32_t> startStopOffsets_;
    // The windows of the vendor's index whose first line (known from the index) was counted.
    std::set<std::uint32_t> countedWindowStarts_;

    std::map<std::uint32_t, std::pair<std::string, std::string>> topics_;
    // In the order first read; a key read again replaces its value.
    std::vector<std::pair<std::string, std::string>> headerProperties_;
    std::vector<std::unique_ptr<QORVContextField>> contextFields_;
    std::map<std::uint32_t, SecurityContext> securityContexts_;
    StringCache functionNameCache_;
    StringCache fileNameCache_;
    StringCache messageCache_;
    StringCache substitutionValueCache_;

    std::vector<std::uint8_t> bodyBuffer_;
    std::vector<std::uint8_t> nestedBuffer_;
    std::vector<std::string> substitutionValues_;
    std::string substitutionOut_;
    std::unique_ptr<QORVLogEntry> scratchEntry_;
    std::unique_ptr<QORVLogEntry> nestedEntry_;

    bool useEmbeddedIndex_ = true;
    bool useVendorIndexFiles_ = true;
    std::atomic<bool> fullFilePaths_{false};
    std::atomic<bool> sequenceNumbers_{false};
    bool functionNames_ = true;
    bool messageParameterSubstitution_ = true;
    std::atomic<std::int32_t> timeZoneBias_{0};
    std::int32_t timeZoneChoice_ = 1;
    std::vector<std::string> sourceDirectories_;
    // Read once per source object, at the first bookmark count.
    bool bookmarksLoaded_ = false;
    QORVLogBookmarks bookmarks_;
    std::uint64_t fileCacheLimit_ = 2147483648ull;

    ImageList columnImages_;
    ImageList typeImages_;

    // The build's own, used only while it has its turn and without the lock: the path its files
    // open, its file (kept open between builds), the file the source's reader goes on with, and
    // the last line's body.
    std::string buildPath_;
    platform::PreadFile buildFile_;
    MmioFile spareReader_;
    std::vector<std::uint8_t> buildBody_;
};
