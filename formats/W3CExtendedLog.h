#pragma once
// Web-server logs in the W3C extended log file format: a block of "#" directive lines, among
// them "#Fields", which names the columns, followed by one entry per line with the fields
// separated by blanks. The index of entry starts is built on the indexing thread and kept in
// the file's index stream.

#include "core/ImageList.h"
#include "formats/RowIndexedLog.h"
#include "formats/W3CDirectives.h"

#include <atomic>
#include <string>
#include <vector>

class W3CExtendedLog : public RowIndexedLog {
public:
    // Growth of more than this answers 1 in CheckFileChange.
    static constexpr std::uint64_t kGrowthThreshold = 0x400000;

    W3CExtendedLog();
    ~W3CExtendedLog() override;

    // The one W3CExtendedLog that exists, or null; its entries read the time columns, the
    // message column and the file's time through it.
    static W3CExtendedLog* Current() { return current_.load(); }

    const char* GetTypeName() override { return "W3C Extended Log File"; }

    // Properties 0 to 5 of the file sources, then one per directive (its name and its text).
    int GetPropertyCount() override;
    const char* GetPropertyName(int i) override;
    const char* GetPropertyValue(int i) override;

    int GetOptionCount() override { return 4; }
    const char* GetOptionName(int i) override;
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override;
    const char* GetOptionChoice(int i, int k) override;

    int GetColumnCount() override;
    // The friendly name of a known field while "Field Labels" says so, else the field's name.
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int i) override { return -1; }
    int GetColumnAlignment(int i) override { return 0; }
    int GetColumnOrder(int i) override { return i; }
    Icon* GetColumnIcon(int i) override;
    Icon* GetColumnAltIcon(int i) override;
    int GetTimeColumn() override { return timeColumn_.load(); }
    int GetMessageColumn() override { return messageColumn_.load(); }
    int GetContextColumn() override { return contextColumn_.load(); }

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;

    const char* GetEntryTypeName(int t) override { return "Entry"; }
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(t); }

    // What an entry needs to compute its time, read together.
    struct TimeSource {
        int dateColumn = -1;
        int timeColumn = -1;
        FILETIME lastWrite;
    };
    TimeSource GetTimeSource();
    // The offset of the first byte after the directives.
    std::uint64_t GetDataOffset();

protected:
    // Reads the directives: the fields, which are the columns, and where the data begins.
    const char* OpenHead(const char* path) override;
    void ForgetHead() override;
    std::unique_ptr<RowScanner> MakeScanner() override;
    std::uint64_t DataStart() override { return dataOffset_; }
    bool FindDataStart(std::uint64_t& offset) override;
    bool FillEntry(const char* data, std::size_t size, LogEntry* entry, int column) override;

private:
    // The field table's row of column i, or -1.
    int FieldRow(int i);

    static std::atomic<W3CExtendedLog*> current_;

    ImageList fieldImages_;
    ImageList columnImages_;
    ImageList typeImages_;

    std::vector<W3CDirective> directives_;
    std::uint64_t dataOffset_ = 0;
    std::atomic<int> messageColumn_{0};
    std::atomic<int> contextColumn_{-1};
    std::atomic<int> dateColumn_{-1};
    std::atomic<int> timeColumn_{-1};
    bool friendlyLabels_ = true;
    std::vector<std::string> fieldNames_;
    std::vector<int> fieldRows_;
};
