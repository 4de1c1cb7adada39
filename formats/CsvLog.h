#pragma once
// A delimited text file (comma-separated values by default) as a table: one entry per row, one
// column per field. Fields may be enclosed in a text qualifier (the double quote by default),
// inside which delimiters and line ends belong to the value and a doubled qualifier stands for
// one. The first row gives the column titles or is data, by option.

#include "formats/DelimitedLog.h"

#include <atomic>

class CsvLog : public DelimitedLog {
public:
    // Growth of more than this answers 1 in CheckFileChange.
    static constexpr std::uint64_t kGrowthThreshold = 0x100000;

    CsvLog();
    ~CsvLog() override;

    // The one CsvLog that exists, or null; its entries read the message column and the file's
    // time through it.
    static CsvLog* Current() { return current_.load(); }

    const char* GetTypeName() override { return "Comma Separated Values File"; }
    // 10 pixels a byte of the column's name, and 32.
    int GetColumnWidth(int i) override;

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;

protected:
    std::unique_ptr<RowScanner> MakeScanner() override;
    bool ReadAllFields(const char* data, std::size_t size, std::vector<std::string>& fields) override;
    void ReadFields(const char* data, std::size_t size, std::string* fields, std::size_t count) override;
    void ColumnsChanged() override;
    std::string OwnOptionValue(Option option) override;
    void SetOwnOption(Option option, const char* text) override;

private:
    static constexpr Option kOptions[] = {Option::FirstRow,      Option::TextQualifier, Option::FieldDelimiter,
                                          Option::LoadSaveIndex, Option::IndexReserve,  Option::LineEndings};
    static std::atomic<CsvLog*> current_;

    char qualifier_ = '"';
    char delimiter_ = ',';
    std::vector<int> widths_;
};
