#pragma once
// What the tab-separated and comma-separated sources share: a table with one entry per row and
// one column per field, whose first row gives the column titles or is data, by option. Each
// source gives its tokenizer, the list of its options and its type texts.

#include "core/ImageList.h"
#include "formats/RowIndexedLog.h"

#include <atomic>
#include <span>
#include <string>
#include <vector>

class DelimitedLog : public RowIndexedLog {
public:
    // Properties 0 to 5 of the file sources; the title row is not counted in the average.
    int GetPropertyCount() override { return 6; }
    const char* GetPropertyName(int i) override;
    const char* GetPropertyValue(int i) override;

    int GetColumnCount() override;
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int i) override { return -1; }
    int GetColumnAlignment(int i) override { return 0; }
    int GetColumnOrder(int i) override { return i; }
    Icon* GetColumnIcon(int i) override;
    Icon* GetColumnAltIcon(int i) override;
    int GetTimeColumn() override { return -1; }
    int GetMessageColumn() override { return messageColumn_.load(); }
    int GetContextColumn() override { return -1; }

    // The options each source lists (see Option); those of both sources are handled here.
    int GetOptionCount() override { return static_cast<int>(options_.size()); }
    const char* GetOptionName(int i) override;
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override;
    const char* GetOptionChoice(int i, int k) override;

    const char* GetEntryTypeName(int t) override { return "Row"; }
    Icon* GetEntryTypeIcon(int t) override { return typeImages_.GetIcon(t); }

    // The bytes of the title row, 0 when the first row is data.
    std::uint64_t GetHeaderLength();

protected:
    // The options of the two sources; each lists those it has in the order it shows them.
    enum class Option { FirstRow, TextQualifier, FieldDelimiter, LoadSaveIndex, IndexReserve, LineEndings };

    // noRowText: the failure text of a file without a complete first row, before the path;
    // options: the source's list of options (a table that outlives it).
    DelimitedLog(std::uint64_t growthThreshold, const char* noRowText, std::span<const Option> options);

    // The value and the setting of an option that only one of the sources has (the
    // comma-separated one's qualifier and delimiter); called under the lock.
    virtual std::string OwnOptionValue(Option option) { return {}; }
    virtual void SetOwnOption(Option option, const char* text) {}

    // Reads every field of a row; true when it ended at a line end.
    virtual bool ReadAllFields(const char* data, std::size_t size, std::vector<std::string>& fields) = 0;
    // Fills the count fields of an entry from a row's bytes.
    virtual void ReadFields(const char* data, std::size_t size, std::string* fields, std::size_t count) = 0;
    // Called under the lock whenever the column names change (read or forgotten by an open).
    virtual void ColumnsChanged() {}

    // Reads the title row and the row after it: the column names and the message column.
    const char* OpenHead(const char* path) override;
    void ForgetHead() override;
    std::uint64_t DataStart() override { return headerLength_; }
    // The first row, and the qualifier and delimiter of the comma-separated source, decide
    // where rows start too.
    std::string IndexOptions() override;
    bool FillEntry(const char* data, std::size_t size, LogEntry* entry, int column) override;

    bool firstRowTitles_ = true;
    std::vector<std::string> columns_;

private:
    bool ReadHeader(std::uint64_t start, std::vector<std::string>& titles, std::uint64_t& headerLength,
                    int& messageColumn);

    // The option at i of the source's list, false when there is none.
    bool OptionAt(int i, Option& option) const;

    ImageList columnImages_;
    ImageList typeImages_;
    const char* noRowText_;
    std::span<const Option> options_;
    std::uint64_t headerLength_ = 0;
    std::atomic<int> messageColumn_{0};
    std::string rowBuffer_;
};
