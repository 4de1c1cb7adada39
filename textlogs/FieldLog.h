#pragma once
// A text log cut into fields by a text-log profile: every entry is the stretch of text that
// the profile's fields cover, one after the other, and every field that is not excluded is a
// column. The index keeps the offset of every entry (OffsetIndex, files of any size); an entry
// is read by parsing the bytes up to the next offset. The index is built a large window at a
// time without the lock and can be kept in the file's "VarnexIndex" stream, which is loaded
// only when its writer record names this type and this profile.

#include "core/ImageList.h"
#include "core/MmioFile.h"
#include "formats/FileLogSource.h"
#include "platform/FileInfo.h"
#include "textlogs/FieldParsers.h"
#include "textlogs/TextLogProfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EntryScanner;

class FieldLog : public IndexedFileLog {
public:
    using Profile = TextLogProfile;

    static constexpr std::uint64_t kGrowthThreshold = 0x100000;
    // Spare index room given back above this (fixed).
    static constexpr std::uint64_t kSpareLimitBytes = 4000 * 1024;
    // A build saves the stream only when it added more entries than this.
    static constexpr std::size_t kSaveThreshold = 102400;

    explicit FieldLog(const Profile& profile);
    ~FieldLog() override;

    const char* GetTypeName() override { return "Text Log File"; }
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

    int GetOptionCount() override { return 1; }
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
    int GetColumnOrder(int i) override { return i; }
    Icon* GetColumnIcon(int i) override;
    Icon* GetColumnAltIcon(int i) override;
    int GetTimeColumn() override;
    int GetMessageColumn() override;
    int GetContextColumn() override { return -1; }

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;

    int GetEntryTypeCount() override { return 1; }
    int GetDefaultNavigationType() override { return 0; }
    const char* GetEntryTypeName(int t) override { return t == 0 ? "Row" : ""; }
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(t); }
    int CountEntriesOfType(int t) override { return static_cast<int>(GetEntryCount()); }

    bool UseFixedFont() override { return false; }

    int CheckFileChange() override;

    // The file's creation time, which entries of a profile without a time column show.
    FILETIME GetCreationTime();
    const Profile& GetProfile() const { return profile_; }
    std::uint64_t GetDataStart();

private:
    // Under the lock: opens the file at path and finds where its entries begin; the index stays.
    const char* OpenFile(const char* path);
    bool ReadFileInfo();
    void BuildColumns();
    // What a build takes when it begins: the file's size as taken last, the file as the build
    // looked at it (when it could) and the entry count.
    struct BuildStart {
        std::uint64_t size;
        bool looked;
        FileIdentity file;
        std::size_t count;
    };
    // Scans from offset to the end of the file, without the lock; see the .cpp.
    void IndexEntries(std::uint64_t offset, const BuildStart& begun, IndexProgressFn progress, void* context);
    // Whether the file from the last indexed entry on is as the index holds it; see the .cpp.
    bool EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first);
    IndexWriterRecord IndexWriter() override { return {GetTypeName(), profileHash_, {}}; }

    const Profile profile_;
    // Hash of the profile: an index stream is loaded only when this profile wrote it.
    const std::string profileHash_;
    ImageList columnImages_;
    ImageList typeImages_;
    MmioFile reader_;
    ParserChain chain_;
    int lineEndings_ = 0;
    std::uint64_t dataStart_ = 0;
    int messageColumn_ = 0;
    int timeField_ = -1;
    int timeColumn_ = -1;
    bool loadSaveIndex_ = false;
    std::string readBuffer_;

    std::vector<std::string> columnNames_;
    std::vector<int> columnWidths_;
    std::vector<int> columnAlignments_;
    // The build's own, used only while it has its turn and without the lock: the path its file
    // opens, the file (kept open between builds), its scanner and the entries found.
    std::string buildPath_;
    MmioFile buildFile_;
    std::unique_ptr<EntryScanner> buildScanner_;
    std::vector<std::uint64_t> buildFound_;
};
