#pragma once
// Any file as a list of fixed 32-byte records: the offset, the bytes in hexadecimal and the
// bytes as characters. Entry n starts at byte 32 x n, so there is no index; the index build
// only reads the size again.

#include "core/ImageList.h"
#include "formats/FileLogSource.h"
#include "platform/PreadFile.h"

#include <cstdint>
#include <string>

class BinaryFile : public FileLogSource {
public:
    static constexpr unsigned kRecordSize = 32;

    BinaryFile();
    ~BinaryFile() override;

    const char* GetTypeName() override { return "Binary Data File"; }
    const char* Open(const char* path) override;
    const char* Reopen(const char* path) override { return Open(path); }
    bool IsOpen() override;
    void Close() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    int GetPropertyCount() override { return 4; }
    const char* GetPropertyName(int i) override;
    const char* GetPropertyValue(int i) override;

    int GetOptionCount() override { return 0; }
    const char* GetOptionName(int i) override { return ""; }
    const char* GetOptionValue(int i) override { return ""; }
    void SetOptionValue(int i, const char* value) override {}
    int GetOptionChoiceCount(int i) override { return 0; }
    const char* GetOptionChoice(int i, int k) override { return ""; }

    int GetColumnCount() override { return 3; }
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int i) override;
    int GetColumnAlignment(int i) override { return 0; }
    int GetColumnOrder(int i) override { return i; }
    Icon* GetColumnIcon(int i) override;
    Icon* GetColumnAltIcon(int i) override;
    int GetTimeColumn() override { return -1; }
    int GetMessageColumn() override { return 1; }
    int GetContextColumn() override { return -1; }

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;
    unsigned GetEntryCount() override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;

    int GetEntryTypeCount() override { return 1; }
    int GetDefaultNavigationType() override { return 0; }
    const char* GetEntryTypeName(int t) override { return "BLOB"; }
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(t); }
    int CountEntriesOfType(int t) override { return static_cast<int>(GetEntryCount()); }

    // Never 1: 0 when the file did not shrink, -1 when it shrank or cannot be read.
    int CheckFileChange() override;
    bool UseFixedFont() override { return true; }

private:
    ImageList columnImages_;
    ImageList typeImages_;
    platform::PreadFile reader_;
};

class BinaryFileEntry : public LogEntry {
public:
    void Clear() override;
    // 0: the offset; 1: the bytes in hexadecimal; 2: the bytes as characters.
    const char* GetColumnText(int i) override;
    const char* GetColumnHtml(int i) override { return nullptr; }
    COLORREF GetColumnColor(int i) override { return 0; }
    const char* GetColumnRawText(int i) override { return GetColumnText(i); }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    EntryTime GetTime() override { return 0; }
    int GetSequence() override { return 0; }

    // Fills the three texts from a 32-byte record at offset.
    void SetRecord(std::uint64_t offset, const unsigned char (&record)[BinaryFile::kRecordSize]);

private:
    char offset_[19] = {};
    char hex_[74] = {};
    char chars_[33] = {};
};
